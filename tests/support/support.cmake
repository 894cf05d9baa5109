add_library(vireo_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/recording_window.cpp
)
target_include_directories(vireo_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(vireo_test_support PUBLIC vireo_workers)
