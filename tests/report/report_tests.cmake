# The exports and the report mode's command line.
add_executable(report_tests
  ${CMAKE_CURRENT_LIST_DIR}/run_export_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ping_summary_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_options_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_output_test.cpp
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
  # A Qt plugin of a user's own, for the window to load through its
  # environment (QT_PLUGIN_PATH): built here, never installed.
  add_library(vireo_capability_probe_plugin MODULE ${CMAKE_CURRENT_LIST_DIR}/capability_probe_plugin.cpp)
  target_link_libraries(vireo_capability_probe_plugin PRIVATE Qt6::Gui)
  set_target_properties(vireo_capability_probe_plugin PROPERTIES
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-plugins/generic)
  target_compile_definitions(report_lab_tests PRIVATE VIREO_EXECUTABLE="$<TARGET_FILE:vireo>"
                             VIREO_VERSION_TEXT="${PROJECT_VERSION}"
                             VIREO_TEST_PLUGINS="${CMAKE_BINARY_DIR}/test-plugins")
  add_dependencies(report_lab_tests vireo vireo-probe vireo_capability_probe_plugin)
  vireo_discover_tests(report_lab_tests DISCOVERY_TIMEOUT 30)
endif()
