# vireo-probe, the small program that alone holds CAP_NET_RAW: no Qt, only
# the probe layer's kernel part, libcap and the C library. The protocol it
# speaks (vireo_probe_protocol) lives with the probe layer, which also links it.
find_path(LIBCAP_INCLUDE_DIR sys/capability.h REQUIRED)
find_library(LIBCAP_LIBRARY cap REQUIRED)

add_library(vireo_probe_helper STATIC ${CMAKE_CURRENT_LIST_DIR}/probe_helper.cpp)
target_link_libraries(vireo_probe_helper PUBLIC vireo_probe_protocol vireo_probe_kernel)

add_executable(vireo-probe ${CMAKE_CURRENT_LIST_DIR}/vireo_probe_main.cpp)
target_include_directories(vireo-probe PRIVATE ${LIBCAP_INCLUDE_DIR})
target_link_libraries(vireo-probe PRIVATE vireo_probe_helper ${LIBCAP_LIBRARY})

# Installed where a Debian package keeps it too (/usr/libexec/vireo/), the
# program finding it from its own folder. As root the install gives it
# cap_net_raw+ep; it is the only file that ever gets a capability.
install(TARGETS vireo-probe RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/vireo)
install(CODE "set(vireo_installed_helper \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/vireo/$<TARGET_FILE_NAME:vireo-probe>\")")
install(CODE [[
  execute_process(COMMAND id -u OUTPUT_VARIABLE vireo_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_program(vireo_setcap setcap PATHS /usr/sbin /sbin)
  if(NOT vireo_uid STREQUAL "0")
    message(STATUS "Not root: the connection test and host search need either "
                   "net.ipv4.ping_group_range covering your group, or "
                   "'sudo setcap cap_net_raw+ep ${vireo_installed_helper}' "
                   "(README, ICMP rights); route trace, service search and name lookup work without")
  elseif(NOT vireo_setcap)
    message(WARNING "setcap not found (package libcap2-bin): ${vireo_installed_helper} has no cap_net_raw")
  else()
    execute_process(COMMAND ${vireo_setcap} cap_net_raw+ep ${vireo_installed_helper}
                    RESULT_VARIABLE vireo_setcap_result ERROR_VARIABLE vireo_setcap_error)
    if(vireo_setcap_result EQUAL 0)
      message(STATUS "Granted cap_net_raw to ${vireo_installed_helper} (and to nothing else)")
    else()
      # A file system without extended attributes (some network and
      # overlay mounts) cannot hold a capability at all.
      message(WARNING "setcap failed on ${vireo_installed_helper}: ${vireo_setcap_error}"
                      "This file system may not hold file capabilities; install to one that "
                      "does, or open net.ipv4.ping_group_range (README, ICMP rights)")
    endif()
  endif()
]])
