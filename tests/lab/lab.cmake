# The network lab: namespaces, links and the scriptable ICMP responder that
# socket and engine tests run against (as root).
include(GoogleTest)

add_executable(vireo_lab_responder
  ${CMAKE_CURRENT_LIST_DIR}/responder/responder_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/responder/responder_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/responder/reply_builder.cpp
)

add_library(vireo_lab STATIC
  ${CMAKE_CURRENT_LIST_DIR}/lab_network.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lab_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scoped_namespace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/topologies.cpp
)
target_include_directories(vireo_lab PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vireo_lab PUBLIC GTest::gtest Threads::Threads)
target_compile_definitions(vireo_lab PUBLIC VIREO_LAB_RESPONDER="$<TARGET_FILE:vireo_lab_responder>")
add_dependencies(vireo_lab vireo_lab_responder)

add_executable(lab_tests
  ${CMAKE_CURRENT_LIST_DIR}/lab_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/responder_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/responder/reply_builder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/responder/responder_options.cpp
)
target_include_directories(lab_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/responder)
target_link_libraries(lab_tests PRIVATE vireo_lab GTest::gtest_main)
vireo_discover_tests(lab_tests DISCOVERY_TIMEOUT 30)
