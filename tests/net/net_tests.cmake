include(GoogleTest)

# Sockets, addresses and ICMP texts, against the library as every other
# component links it.
add_executable(net_tests
  ${CMAKE_CURRENT_LIST_DIR}/ipv4_address_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ip_address_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icmp6_classifier_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icmp_result_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/socket_error_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tick_clock_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/probe_socket_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/raw_socket_rights_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/probe_layer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vendor_registry_test.cpp
)
target_include_directories(net_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(net_tests PRIVATE vireo_net vireo_text GTest::gtest_main)
# The probe layer's way through vireo-probe, a copy of which the tests give
# the capability; the build tree's own copy, beside the tests, has none.
target_compile_definitions(net_tests PRIVATE VIREO_PROBE_HELPER="$<TARGET_FILE:vireo-probe>")
add_dependencies(net_tests vireo-probe)
vireo_discover_tests(net_tests DISCOVERY_TIMEOUT 60)

# The byte-level code compiled in with the address and undefined-behaviour
# sanitizers, so that a read past a received datagram fails the test.
set(vireo_net_sanitize -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
add_executable(net_packet_tests
  ${VIREO_NET_PACKET_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/icmp_packet_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/datagram_classifier_test.cpp
)
target_include_directories(net_packet_tests PRIVATE ${CMAKE_SOURCE_DIR}
                           ${CMAKE_SOURCE_DIR}/src)
target_compile_options(net_packet_tests PRIVATE ${vireo_net_sanitize})
target_link_options(net_packet_tests PRIVATE ${vireo_net_sanitize})
target_link_libraries(net_packet_tests PRIVATE GTest::gtest_main)
vireo_discover_tests(net_packet_tests DISCOVERY_TIMEOUT 60)

# Probe sockets in the network lab (namespaces, as root).
if(TARGET vireo_lab)
  add_executable(net_lab_tests ${CMAKE_CURRENT_LIST_DIR}/probe_socket_lab_test.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/probe_layer_lab_test.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/local_interfaces_lab_test.cpp)
  target_include_directories(net_lab_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(net_lab_tests PRIVATE vireo_net vireo_lab GTest::gtest_main)
  vireo_discover_tests(net_lab_tests DISCOVERY_TIMEOUT 60)
endif()
