add_library(vireo_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/recording_window.cpp
)
target_include_directories(vireo_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(vireo_test_support PUBLIC vireo_workers)
# For tests that run as an ordinary user with vireo-probe given the
# capability (support/capable_helper.h).
target_compile_definitions(vireo_test_support PUBLIC VIREO_PROBE_HELPER="$<TARGET_FILE:vireo-probe>")
add_dependencies(vireo_test_support vireo-probe)
