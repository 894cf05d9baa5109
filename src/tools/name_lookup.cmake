add_library(vireo_name_lookup STATIC
  ${CMAKE_CURRENT_LIST_DIR}/name_lookup_thread.cpp
)
target_include_directories(vireo_name_lookup PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vireo_name_lookup PUBLIC vireo_workers vireo_net)
