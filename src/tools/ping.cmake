# Connection test and host search engine. Headless: no Qt Widgets.
add_library(vireo_ping STATIC
  ${CMAKE_CURRENT_LIST_DIR}/subnet_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_search_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/target_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipv6_range.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mask_query.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ping_reply_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ping_probe_ledger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ping_row_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ping_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ping_link_sweep.cpp
)
target_include_directories(vireo_ping PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vireo_ping PUBLIC vireo_workers vireo_net vireo_settings)
