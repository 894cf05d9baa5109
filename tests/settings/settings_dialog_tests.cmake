include(GoogleTest)

add_executable(settings_dialog_tests
  ${CMAKE_SOURCE_DIR}/tests/support/qt_test_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temp_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ping_settings_dialog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/troute_settings_dialog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_scan_settings_dialog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_launchers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tab_order_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/address_family_row_test.cpp
)
target_link_libraries(settings_dialog_tests PRIVATE vireo_settings_dialogs Qt6::Test GTest::gtest)
vireo_discover_tests(settings_dialog_tests
  DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
