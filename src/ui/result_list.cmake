# The result list with its store, row icons, sorting and row menu, and the
# log export.
add_library(vireo_result_list STATIC
  ${CMAKE_CURRENT_LIST_DIR}/result_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_columns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_list_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_list_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popup_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_list_view.h
  ${CMAKE_CURRENT_LIST_DIR}/result_list_model.h
  ${CMAKE_SOURCE_DIR}/resources/images.qrc
)
target_include_directories(vireo_result_list PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vireo_result_list PUBLIC
  Qt6::Widgets vireo_run_text vireo_run_export vireo_net vireo_text vireo_settings)

# Each mode's record, and the log text, the summary line and the error text
# of a run, without widgets: the report mode prints them as the window shows
# them. The records make the modes' tools, so the engines come with them.
add_library(vireo_run_text STATIC
  ${CMAKE_CURRENT_LIST_DIR}/mode_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window_statistics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_error_text.cpp
)
target_include_directories(vireo_run_text PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vireo_run_text PUBLIC
  vireo_ping vireo_trace vireo_service vireo_name_lookup vireo_settings vireo_workers vireo_net vireo_text
  Qt6::Core)
