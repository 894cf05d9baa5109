# vireo-probe, the small program that alone holds CAP_NET_RAW: no Qt, only
# the probe layer's kernel part, libcap and the C library. The protocol it
# speaks is a library of its own that the probe layer also links.
find_path(LIBCAP_INCLUDE_DIR sys/capability.h REQUIRED)
find_library(LIBCAP_LIBRARY cap REQUIRED)

add_library(vireo_probe_protocol STATIC ${CMAKE_CURRENT_LIST_DIR}/probe_protocol.cpp)
target_include_directories(vireo_probe_protocol PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(vireo_probe_protocol PUBLIC vireo_probe_kernel)

add_library(vireo_probe_helper STATIC ${CMAKE_CURRENT_LIST_DIR}/probe_helper.cpp)
target_link_libraries(vireo_probe_helper PUBLIC vireo_probe_protocol vireo_probe_kernel)

add_executable(vireo-probe ${CMAKE_CURRENT_LIST_DIR}/vireo_probe_main.cpp)
target_include_directories(vireo-probe PRIVATE ${LIBCAP_INCLUDE_DIR})
target_link_libraries(vireo-probe PRIVATE vireo_probe_helper ${LIBCAP_LIBRARY})
