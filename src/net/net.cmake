add_library(vireo_net STATIC
  ${CMAKE_CURRENT_LIST_DIR}/socket_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tick_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cp932.cpp
)
target_include_directories(vireo_net PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vireo_net PUBLIC Threads::Threads)
