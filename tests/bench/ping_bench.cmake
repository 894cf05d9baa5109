# Figures for the connection test and host search in the lab (not a test; built
# with everything so it keeps compiling):
#   sudo <dir>/ping_bench
add_executable(ping_bench ${CMAKE_CURRENT_LIST_DIR}/ping_bench.cpp)
target_include_directories(ping_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/tools)
target_link_libraries(ping_bench PRIVATE vireo_ping vireo_lab vireo_test_support)
