# Probe networking: ICMP packets, reply classification, probe sockets, socket
# error codes and result codes, the tick clock. No Qt.
set(VIREO_NET_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/socket_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tick_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internet_checksum.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icmp_packet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/datagram_classifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icmp_result_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipv4_address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ip_address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icmp6_classifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icmp6_socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/socket_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/probe_socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/udp_probe_socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/socket_receive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/round_trip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icmp_datagram_socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/probe_layer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_interfaces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hardware_address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vendor_registry.cpp
)
# The byte-level parts alone, for the fuzz target and sanitized runs.
set(VIREO_NET_PACKET_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ip_address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internet_checksum.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icmp_packet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/datagram_classifier.cpp
)

# The neighbour table over rtnetlink (libmnl); the makers' registries are CSV.
find_path(LIBMNL_INCLUDE_DIR libmnl/libmnl.h REQUIRED)
find_library(LIBMNL_LIBRARY mnl REQUIRED)
find_path(LIBCSV_INCLUDE_DIR csv.h REQUIRED)
find_library(LIBCSV_LIBRARY csv REQUIRED)

add_library(vireo_net STATIC ${VIREO_NET_SOURCES})
target_include_directories(vireo_net PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(vireo_net PRIVATE ${LIBMNL_INCLUDE_DIR} ${LIBCSV_INCLUDE_DIR})
target_link_libraries(vireo_net PUBLIC Threads::Threads PRIVATE ${LIBMNL_LIBRARY} ${LIBCSV_LIBRARY})
