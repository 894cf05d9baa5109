add_library(vireo_workers STATIC
  ${CMAKE_CURRENT_LIST_DIR}/thread_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lookup_locks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lookup_signal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/address_family.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_resolver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lookup_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/worker_thread.cpp
)
target_include_directories(vireo_workers PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vireo_workers PUBLIC vireo_net vireo_text Threads::Threads)
