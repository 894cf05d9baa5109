#include "net/vendor_registry.h"

#include <csv.h>

#include <cstdio>
#include <vector>

namespace vireo {
namespace {

struct Block {
  std::size_t digits;  // hex digits of the assignment
  int shift;           // bits of a 48-bit address below the prefix
};
constexpr Block kBlocks[3] = {{9, 12}, {7, 20}, {6, 24}};

struct Record {
  std::vector<std::string> fields;
  std::vector<std::pair<std::string, std::string>>* rows;
};

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

VendorRegistry VendorRegistry::Load(const std::string& folder) {
  VendorRegistry registry;
  for (const char* name : {"oui36.csv", "mam.csv", "oui.csv", "iab.csv"}) {
    registry.Read(folder + "/" + name);
  }
  return registry;
}

void VendorRegistry::Read(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return;
  std::vector<std::pair<std::string, std::string>> rows;
  Record record{{}, &rows};
  csv_parser parser;
  if (csv_init(&parser, 0) != 0) {
    std::fclose(file);
    return;
  }
  const auto field = [](void* text, size_t length, void* data) {
    static_cast<Record*>(data)->fields.emplace_back(static_cast<const char*>(text), length);
  };
  const auto end = [](int, void* data) {
    auto* record = static_cast<Record*>(data);
    if (record->fields.size() >= 4) record->rows->emplace_back(record->fields[1], record->fields[2]);
    record->fields.clear();
  };
  char buffer[65536];
  for (std::size_t length; (length = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    // A malformed line costs only itself: the parser is lenient without
    // CSV_STRICT, and a record short of its four fields is dropped.
    csv_parse(&parser, buffer, length, field, end, &record);
  }
  csv_fini(&parser, field, end, &record);
  csv_free(&parser);
  std::fclose(file);
  for (auto& [assignment, maker] : rows) Add(assignment, std::move(maker));
}

void VendorRegistry::Add(const std::string& assignment, std::string maker) {
  uint64_t prefix = 0;
  for (const char c : assignment) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return;  // the header line, or no assignment
    prefix = prefix << 4 | static_cast<uint64_t>(digit);
  }
  maker = Trimmed(maker);
  if (maker.empty()) return;
  for (int i = 0; i < 3; ++i) {
    if (assignment.size() == kBlocks[i].digits) {
      blocks_[i].emplace(prefix, std::move(maker));
      return;
    }
  }
}

bool VendorRegistry::Empty() const {
  return blocks_[0].empty() && blocks_[1].empty() && blocks_[2].empty();
}

std::optional<std::string> VendorRegistry::Find(const HardwareAddress& address) const {
  const std::optional<uint64_t> value = address.Eui48();
  // An address its owner chose belongs to no block, whatever its bits say.
  if (!value || address.LocallyAdministered()) return std::nullopt;
  for (int i = 0; i < 3; ++i) {
    const auto found = blocks_[i].find(*value >> kBlocks[i].shift);
    if (found != blocks_[i].end()) return found->second;
  }
  return std::nullopt;
}

const VendorRegistry& SystemVendorRegistry() {
  static const VendorRegistry registry = VendorRegistry::Load(kVendorRegistryFolder);
  return registry;
}

}  // namespace vireo
