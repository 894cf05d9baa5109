# The helper's request checks, and the helper as a process started by the
# program's channel (as root, on a private loopback).
add_executable(helper_tests
  ${CMAKE_CURRENT_LIST_DIR}/probe_protocol_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/probe_helper_test.cpp
)
target_include_directories(helper_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(helper_tests PRIVATE VIREO_PROBE_HELPER="$<TARGET_FILE:vireo-probe>")
target_link_libraries(helper_tests PRIVATE vireo_net vireo_probe_helper GTest::gtest_main)
add_dependencies(helper_tests vireo-probe)
vireo_discover_tests(helper_tests DISCOVERY_TIMEOUT 30)
