#include "tools/service_dictionary.h"

#include <QByteArray>
#include <QResource>

// Outside the namespace, as Q_INIT_RESOURCE requires; referencing it also
// keeps the resource object in a static link.
static void InitServiceResource() { Q_INIT_RESOURCE(services); }

namespace vireo {
namespace {

constexpr const char* kDictionaryPath = ":/RFCDIC/151";

std::string_view Field(std::string_view line, std::size_t* start) {
  if (*start > line.size()) return {};
  const std::size_t tab = line.find('\t', *start);
  const std::size_t end = tab == std::string_view::npos ? line.size() : tab;
  const std::string_view field = line.substr(*start, end - *start);
  *start = tab == std::string_view::npos ? line.size() + 1 : tab + 1;
  return field;
}

std::optional<std::string_view> LoadDictionary() {
  InitServiceResource();
  const QResource resource(QString::fromLatin1(kDictionaryPath));
  if (!resource.isValid()) return std::nullopt;
  if (resource.compressionAlgorithm() == QResource::NoCompression) {
    // Registered resources stay mapped for the life of the process.
    return std::string_view(reinterpret_cast<const char*>(resource.data()),
                            static_cast<std::size_t>(resource.size()));
  }
  // A build that compressed it anyway: unpack once and keep it.
  static const QByteArray unpacked = resource.uncompressedData();
  return std::string_view(unpacked.constData(), static_cast<std::size_t>(unpacked.size()));
}

}  // namespace

std::optional<std::string_view> ServiceDictionaryText() {
  static const std::optional<std::string_view> text = LoadDictionary();
  return text;
}

std::string ServiceKey(uint16_t port, bool tcp) {
  return std::to_string(port) + (tcp ? "/tcp" : "/udp");
}

std::optional<ServiceDictionaryEntry> FindServiceEntry(std::string_view dictionary,
                                                       std::string_view key) {
  std::string_view rest = dictionary;
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    if (line.empty()) break;  // the list ends at the first empty line
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);

    std::size_t start = 0;
    const std::string_view name = Field(line, &start);
    const std::string_view lineKey = Field(line, &start);
    if (lineKey.substr(0, kServiceKeyLimit) != key) continue;
    const std::string_view description = Field(line, &start);
    return ServiceDictionaryEntry{name.substr(0, kServiceNameLimit),
                                  description.substr(0, kServiceDescriptionLimit)};
  }
  return std::nullopt;
}

}  // namespace vireo
