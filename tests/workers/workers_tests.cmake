add_executable(workers_tests
  ${CMAKE_CURRENT_LIST_DIR}/tool_thread_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lookup_slot_test.cpp
)
target_include_directories(workers_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(workers_tests PRIVATE vireo_workers vireo_test_support GTest::gtest_main)
vireo_discover_tests(workers_tests DISCOVERY_TIMEOUT 30)

add_executable(workers_lab_tests ${CMAKE_CURRENT_LIST_DIR}/tool_thread_lab_test.cpp)
target_include_directories(workers_lab_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(workers_lab_tests PRIVATE vireo_workers vireo_test_support vireo_lab GTest::gtest_main)
vireo_discover_tests(workers_lab_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS lab)
