# Fuzz bodies for what reads outside input: received datagrams, the settings
# file's text, code page 932 bytes and the typed target. CTest replays each
# body's corpus (every file and every prefix of it) with the address and
# undefined-behaviour sanitizers, with any compiler. With clang,
#   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVIREO_FUZZ=ON
# also builds each body as a libFuzzer program of its own name:
#   build-fuzz/fuzz_ini_text -max_total_time=60 NEW_INPUTS_DIR tests/fuzz/corpus/fuzz_ini_text
option(VIREO_FUZZ "Build the libFuzzer programs (clang only)" OFF)
if(VIREO_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(WARNING "VIREO_FUZZ needs clang; the libFuzzer programs are not built")
endif()

set(vireo_fuzz_sanitize -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)

function(vireo_fuzz_target name)
  cmake_parse_arguments(FUZZ "" "" "SOURCES;LIBRARIES" ${ARGN})
  set(body ${CMAKE_SOURCE_DIR}/tests/fuzz/${name}.cpp)
  add_executable(${name}_regression ${body} ${FUZZ_SOURCES}
                 ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_regression_main.cpp)
  target_include_directories(${name}_regression PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name}_regression PRIVATE ${vireo_fuzz_sanitize})
  target_link_options(${name}_regression PRIVATE ${vireo_fuzz_sanitize})
  target_link_libraries(${name}_regression PRIVATE ${FUZZ_LIBRARIES})
  add_test(NAME ${name}_regression
           COMMAND ${name}_regression ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
  if(VIREO_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${name} ${body} ${FUZZ_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${FUZZ_LIBRARIES})
  endif()
endfunction()

vireo_fuzz_target(fuzz_classify SOURCES ${VIREO_NET_PACKET_SOURCES})
vireo_fuzz_target(fuzz_ini_text SOURCES ${CMAKE_SOURCE_DIR}/src/settings/ini_text.cpp)
vireo_fuzz_target(fuzz_cp932 SOURCES ${CMAKE_SOURCE_DIR}/src/text/cp932.cpp)
vireo_fuzz_target(fuzz_normalize_target
                  SOURCES ${CMAKE_SOURCE_DIR}/src/ui/normalize_target.cpp
                  LIBRARIES Qt6::Core)
vireo_fuzz_target(fuzz_probe_request
                  SOURCES ${CMAKE_SOURCE_DIR}/src/net/probe_protocol.cpp
                          ${CMAKE_SOURCE_DIR}/src/net/ip_address.cpp)
