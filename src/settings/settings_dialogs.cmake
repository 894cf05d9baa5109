add_library(vireo_settings_dialogs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/beep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spin_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/numeric_field.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ping_settings_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mlt_ping_settings_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/troute_settings_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_scan_settings_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_launchers.cpp
)
target_include_directories(vireo_settings_dialogs PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vireo_settings_dialogs PUBLIC vireo_settings vireo_dialog_units Qt6::Widgets)

# Renders each settings dialog to a PNG, for the documentation's pictures.
add_executable(vireo_dialog_shots ${CMAKE_CURRENT_LIST_DIR}/dialog_shots.cpp)
target_link_libraries(vireo_dialog_shots PRIVATE vireo_settings_dialogs)
