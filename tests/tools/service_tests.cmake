# Service search: dictionary, row rules and settings (no network), and the
# engine against real listeners in the network lab (as root).
add_executable(service_tests
  ${CMAKE_CURRENT_LIST_DIR}/service_dictionary_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_info_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_row_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_scripted_test.cpp
)
target_include_directories(service_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(service_tests PRIVATE vireo_service vireo_test_support GTest::gtest_main)
vireo_discover_tests(service_tests DISCOVERY_TIMEOUT 30)

add_executable(service_lab_tests ${CMAKE_CURRENT_LIST_DIR}/service_search_lab_test.cpp)
target_include_directories(service_lab_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(service_lab_tests PRIVATE vireo_service vireo_test_support vireo_lab GTest::gtest_main)
vireo_discover_tests(service_lab_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS lab)

# Not a test: prints wall time, CPU time and probes in flight of lab searches.
add_executable(service_benchmark ${CMAKE_CURRENT_LIST_DIR}/service_benchmark.cpp)
target_include_directories(service_benchmark PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(service_benchmark PRIVATE vireo_service vireo_test_support vireo_lab)

# Exhausted memory in the connection test and the service search, over
# loopback: a program of its own, since it replaces the global operator new.
add_executable(out_of_memory_tests ${CMAKE_CURRENT_LIST_DIR}/out_of_memory_test.cpp)
target_include_directories(out_of_memory_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(out_of_memory_tests PRIVATE vireo_ping vireo_service vireo_test_support
                      GTest::gtest_main)
vireo_discover_tests(out_of_memory_tests DISCOVERY_TIMEOUT 30)
