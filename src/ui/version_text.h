#pragma once

#include <string>

namespace vireo {

// What --version prints: the name and version, then the copyright and the
// licence, in the form help2man reads for the manual page.
std::string VersionText();

// Whether the command line asks for the version; it wins over every other
// option, as in the GNU tools.
bool IsVersionCommandLine(int argc, char** argv);

}  // namespace vireo
