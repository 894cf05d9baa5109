include(GoogleTest)

# The result list, row menu and log export in a real (offscreen) Qt window.
add_executable(result_list_tests
  ${CMAKE_SOURCE_DIR}/tests/support/qt_test_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_list_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_menu_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_export_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_dialog_test.cpp
)
target_include_directories(result_list_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(result_list_tests PRIVATE vireo_result_list Qt6::Test GTest::gtest)
vireo_discover_tests(result_list_tests DISCOVERY_TIMEOUT 60
                     PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
