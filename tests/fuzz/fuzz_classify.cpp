// Fuzz body for ClassifyDatagram: any bytes, every mode, two identifiers.
// With libFuzzer this is the entry point; the regression runner calls it
// over the corpus.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/datagram_classifier.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using vireo::ClassifyMode;
  // An exact-size copy, so that any read past the end hits the sanitizer.
  std::vector<uint8_t> datagram(data, data + size);
  for (const ClassifyMode mode :
       {ClassifyMode::kEcho, ClassifyMode::kMask, ClassifyMode::kUdpError}) {
    for (const uint16_t identifier : {uint16_t{0x0123}, uint16_t{0}}) {
      const auto reply = vireo::ClassifyDatagram(
          datagram.data(), datagram.size(), 0x0100007F, identifier, mode);
      // An accepted datagram always names the source and an ICMP type.
      if (reply && (reply->responder != 0x0100007F || reply->type < 0 ||
                    reply->type > 255)) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
