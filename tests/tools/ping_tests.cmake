# The connection test and host search: row texts, subnet rules, the probe
# book on a scripted timeline, runs that end before any packet, and whole runs
# on a scripted probe layer.
add_executable(ping_tests
  ${CMAKE_CURRENT_LIST_DIR}/ping_row_format_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/subnet_plan_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/target_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipv6_range_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ping_probe_ledger_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ping_reply_queue_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ping_engine_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ping_scripted_test.cpp
)
target_include_directories(ping_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(ping_tests PRIVATE vireo_ping vireo_test_support GTest::gtest_main)
vireo_discover_tests(ping_tests DISCOVERY_TIMEOUT 30)

# The engine against real kernels and the lab responder (as root).
if(TARGET vireo_lab)
  add_executable(ping_lab_tests
    ${CMAKE_CURRENT_LIST_DIR}/ping_lab_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ping_host_search_lab_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ping_ipv6_lab_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ping_host_search_ipv6_lab_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ping_link_lab_test.cpp
  )
  target_include_directories(ping_lab_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(ping_lab_tests PRIVATE vireo_ping vireo_lab vireo_test_support
                        GTest::gtest_main)
  vireo_discover_tests(ping_lab_tests DISCOVERY_TIMEOUT 30)
endif()
