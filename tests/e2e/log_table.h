// The log text that the program puts on the clipboard, read back into rows
// of column texts. Its columns are fixed-width in code page 932 bytes, so the
// text is cut in that encoding and each cell turned back into UTF-8.
#pragma once

#include <string>
#include <vector>

namespace e2e {

enum class Mode { ConnectionTest, HostSearch, RouteTrace, NameLookup, ServiceSearch };

struct LogTable {
  std::string header;                          // the first line, as written
  std::vector<std::vector<std::string>> rows;  // cells without surrounding blanks
  std::string text;                            // the whole export, for messages
};

// Throws when the text is not a log of that mode (wrong header, missing
// empty line, a line without CR LF).
LogTable ParseLog(Mode mode, const std::string& utf8Text);

// "198. 18.  2.  2" to "198.18.2.2": the list pads each part to 3 places.
std::string Unpadded(const std::string& paddedAddress);

}  // namespace e2e
