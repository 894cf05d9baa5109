# The main window in a real (offscreen) Qt window, driven by scripted tool
# threads; its input rules and the help set.
add_executable(main_window_tests
  ${CMAKE_SOURCE_DIR}/tests/support/qt_test_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window_mode_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window_run_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window_help_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_message_test.cpp
)
target_include_directories(main_window_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(main_window_tests PRIVATE vireo_main_window Qt6::Test GTest::gtest)
vireo_discover_tests(main_window_tests DISCOVERY_TIMEOUT 60
                     PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
