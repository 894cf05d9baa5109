# The service search engine and the RFC 1700 service dictionary, compiled in
# as the Qt resource "RFCDIC" 151. Qt Core only (for the resource).
add_library(vireo_service STATIC
  ${CMAKE_CURRENT_LIST_DIR}/service_dictionary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_row.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_search_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_search_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_probe_dispatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_probe_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_probe_wait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_probe_tcp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/port_probe_udp.cpp
  ${CMAKE_SOURCE_DIR}/resources/services.qrc
)
set_target_properties(vireo_service PROPERTIES AUTORCC ON)
target_include_directories(vireo_service PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vireo_service PUBLIC vireo_workers vireo_net vireo_text vireo_settings Qt6::Core)
