# The run as CSV and JSON, for the window's log menu and the report mode;
# Qt Core only.
find_package(nlohmann_json 3 REQUIRED)
find_path(LIBCSV_INCLUDE_DIR csv.h REQUIRED)
find_library(LIBCSV_LIBRARY csv REQUIRED)

add_library(vireo_run_export STATIC
  ${CMAKE_CURRENT_LIST_DIR}/row_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ping_summary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/target_resolution.cpp
)
target_include_directories(vireo_run_export PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(vireo_run_export PRIVATE ${LIBCSV_INCLUDE_DIR})
target_link_libraries(vireo_run_export PUBLIC vireo_run_text vireo_workers vireo_net vireo_text vireo_settings Qt6::Core
                      PRIVATE nlohmann_json::nlohmann_json ${LIBCSV_LIBRARY})

# The report mode: one run without a window, from the command line. Qt Core
# only, so that it needs no display.
add_library(vireo_report_mode STATIC
  ${CMAKE_CURRENT_LIST_DIR}/report_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_run.cpp
)
target_include_directories(vireo_report_mode PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vireo_report_mode PUBLIC
  vireo_run_export vireo_run_text vireo_ping vireo_settings vireo_workers vireo_net vireo_text Qt6::Core)
