# Writes a C++ source whose function NAME returns the bytes of INPUT as a
# std::string_view, so that a data file is compiled in without a resource
# system. Run as: cmake -DINPUT=... -DOUTPUT=... -DNAME=... -P embed_bytes.cmake
foreach(argument INPUT OUTPUT NAME)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "embed_bytes.cmake needs -D${argument}=...")
  endif()
endforeach()

file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line (CMake's expressions have no {n}).
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
get_filename_component(input_name ${INPUT} NAME)

# A closing 0 keeps the array valid for an empty file; it is not part of the view.
file(CONFIGURE OUTPUT ${OUTPUT} @ONLY CONTENT [[
// Made from @input_name@ by embed_bytes.cmake at build time.
#include <string_view>

namespace vireo {

std::string_view @NAME@() {
  static constexpr unsigned char kBytes[] = {
    @bytes@0};
  return {reinterpret_cast<const char*>(kBytes), sizeof kBytes - 1};
}

}  // namespace vireo
]])
