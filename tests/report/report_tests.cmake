# The exports and the report mode's command line.
add_executable(report_tests
  ${CMAKE_CURRENT_LIST_DIR}/run_export_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ping_summary_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_options_test.cpp
)
target_include_directories(report_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${LIBCSV_INCLUDE_DIR})
target_link_libraries(report_tests PRIVATE vireo_report_mode ${LIBCSV_LIBRARY} GTest::gtest_main)
vireo_discover_tests(report_tests DISCOVERY_TIMEOUT 30)

# The program's report mode in the network lab, beside the peer tools.
if(TARGET vireo_lab AND TARGET vireo)
  add_executable(report_lab_tests
    ${CMAKE_CURRENT_LIST_DIR}/report_lab_test.cpp
    ${CMAKE_SOURCE_DIR}/src/ui/main_tool_factory.cpp
  )
  target_include_directories(report_lab_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${LIBCSV_INCLUDE_DIR})
  target_link_libraries(report_lab_tests PRIVATE
    vireo_run_text vireo_settings vireo_lab
    vireo_test_support ${LIBCSV_LIBRARY} Qt6::Core GTest::gtest_main)
  target_compile_definitions(report_lab_tests PRIVATE VIREO_EXECUTABLE="$<TARGET_FILE:vireo>")
  add_dependencies(report_lab_tests vireo)
  vireo_discover_tests(report_lab_tests DISCOVERY_TIMEOUT 30)
endif()
