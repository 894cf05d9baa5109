# Probe networking: ICMP packets, reply classification, probe sockets, socket
# error codes and result codes, the tick clock. No Qt.
# The kernel part of the probe layer: packets, classifiers and the raw and
# plain probe sockets, all that vireo-probe links besides the C library.
set(VIREO_PROBE_KERNEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/socket_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tick_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internet_checksum.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icmp_packet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/datagram_classifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ip_address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icmp6_classifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icmp6_socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/socket_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/probe_socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/socket_receive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/round_trip.cpp
)
set(VIREO_NET_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/icmp_result_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ipv4_address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/udp_probe_socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icmp_datagram_socket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/probe_layer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/helper_channel.cpp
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

add_library(vireo_probe_kernel STATIC ${VIREO_PROBE_KERNEL_SOURCES})
target_include_directories(vireo_probe_kernel PUBLIC ${CMAKE_SOURCE_DIR}/src)
# What the program and vireo-probe say to each other: both sides link it.
add_library(vireo_probe_protocol STATIC ${CMAKE_CURRENT_LIST_DIR}/probe_protocol.cpp)
target_link_libraries(vireo_probe_protocol PUBLIC vireo_probe_kernel)

add_library(vireo_net STATIC ${VIREO_NET_SOURCES})
target_include_directories(vireo_net PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(vireo_net PRIVATE ${LIBMNL_INCLUDE_DIR} ${LIBCSV_INCLUDE_DIR})
# The helper's protocol (src/helper) for the way through vireo-probe.
target_link_libraries(vireo_net PUBLIC vireo_probe_kernel vireo_probe_protocol Threads::Threads
                      PRIVATE ${LIBMNL_LIBRARY} ${LIBCSV_LIBRARY})

# The helper's place as the install lays it out, from the program's folder.
file(RELATIVE_PATH vireo_helper_from_bindir ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBEXECDIR}/vireo/vireo-probe)
target_compile_definitions(vireo_net PRIVATE VIREO_HELPER_FROM_BINDIR="${vireo_helper_from_bindir}")
