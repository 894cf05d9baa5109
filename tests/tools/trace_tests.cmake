add_executable(trace_tests
  ${CMAKE_CURRENT_LIST_DIR}/trace_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace_thread_test.cpp
)
target_include_directories(trace_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(trace_tests PRIVATE vireo_trace vireo_test_support GTest::gtest_main)
vireo_discover_tests(trace_tests DISCOVERY_TIMEOUT 30)

# Against real kernels in the network lab (as root).
add_executable(trace_lab_tests
  ${CMAKE_CURRENT_LIST_DIR}/trace_lab_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trace_ipv6_lab_test.cpp
)
target_include_directories(trace_lab_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(trace_lab_tests PRIVATE vireo_trace vireo_test_support vireo_lab GTest::gtest_main)
vireo_discover_tests(trace_lab_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 180)
