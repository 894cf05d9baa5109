# The pictures the program carries as resources: every one present, made
# for the control that shows it.
add_executable(image_resources_tests
  ${CMAKE_SOURCE_DIR}/tests/support/qt_test_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_resources_test.cpp
)
target_link_libraries(image_resources_tests PRIVATE vireo_main_window GTest::gtest)
vireo_discover_tests(image_resources_tests DISCOVERY_TIMEOUT 60
                     PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
