# The program's start-up: where it keeps its settings. Built with the program,
# whose start-up needs every mode's engine.
if(TARGET vireo)
  add_executable(startup_tests
    ${CMAKE_SOURCE_DIR}/src/ui/main_startup.cpp
    ${CMAKE_SOURCE_DIR}/src/ui/main_tool_factory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/startup_test.cpp
  )
  target_link_libraries(startup_tests PRIVATE vireo_main_window vireo_report_mode ${vireo_engines}
                        GTest::gtest_main)
  vireo_discover_tests(startup_tests DISCOVERY_TIMEOUT 60)
endif()
