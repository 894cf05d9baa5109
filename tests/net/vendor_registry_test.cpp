// Makers of hardware addresses from a small registry in ieee-data's layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "net/hardware_address.h"
#include "net/vendor_registry.h"

namespace vireo {
namespace {

class RegistryFolder {
 public:
  RegistryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vireo-ieee-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~RegistryFolder() { std::filesystem::remove_all(path_); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
  }
  std::string Path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

const char* kHeader = "Registry,Assignment,Organization Name,Organization Address\n";

HardwareAddress Mac(const char* text) { return HardwareAddress::Parse(text).value(); }

TEST(VendorRegistry, TheLongestRegisteredPrefixNamesTheMaker) {
  RegistryFolder folder;
  folder.Write("oui.csv", std::string(kHeader) +
                              "MA-L,00D0EF,IGT,9295 PROTOTYPE DRIVE RENO NV US 89511 \r\n"
                              "MA-L,208593,IEEE Registration Authority,445 Hoes Lane Piscataway NJ US 08554 \r\n"
                              "MA-L,70B3D5,IEEE Registration Authority,445 Hoes Lane Piscataway NJ US 08554 \r\n"
                              "MA-L,040B0G,Bad Digit Maker,nowhere\r\n"
                              "MA-L,040B0,Short Maker,nowhere\r\n"
                              "this line is no record at all\r\n"
                              "MA-L,040B0C,  Padded Maker  ,somewhere\r\n");
  folder.Write("mam.csv", std::string(kHeader) + "MA-M,208593B,IOG Products LLC,9737 LURLINE AVENUE\n");
  folder.Write("oui36.csv", std::string(kHeader) +
                                "MA-S,70B3D5F2F,\"TELEPLATFORMS, Inc.\",\"Polbina st., 3/1 Moscow  RU 109388 \"\n");
  // The IAB list ends in a quote that is never closed: it costs only itself.
  folder.Write("iab.csv", std::string(kHeader) +
                              "IAB,0050C27D5,DEUTA-WERKE GmbH,Paffrather Strasse 140\n"
                              "IAB,0050C27D6,\"Unclosed Maker,Somewhere\n");
  const VendorRegistry registry = VendorRegistry::Load(folder.Path());

  struct Case {
    const char* address;
    std::optional<std::string> maker;
  };
  const Case cases[] = {
      {"00:d0:ef:12:34:56", "IGT"},                            // large block
      {"20:85:93:b0:00:01", "IOG Products LLC"},               // medium block inside another's 24 bits
      {"20:85:93:bf:ff:ff", "IOG Products LLC"},
      {"20:85:93:c0:00:01", "IEEE Registration Authority"},    // the same 24 bits beside it
      {"70:b3:d5:f2:f0:01", "TELEPLATFORMS, Inc."},            // small block, quoted comma
      {"70:b3:d5:f2:e0:01", "IEEE Registration Authority"},
      {"00:50:c2:7d:5a:bc", "DEUTA-WERKE GmbH"},               // IAB
      {"00:50:c2:7d:6a:bc", std::nullopt},                     // the unclosed line
      {"04:0b:0c:00:00:01", "Padded Maker"},                   // after the malformed lines
      {"04:0b:00:00:00:01", std::nullopt},
      {"02:d0:ef:12:34:56", std::nullopt},                     // locally administered: no maker
      {"00:00:00:00:00:01", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(registry.Find(Mac(c.address)), c.maker) << c.address;
  EXPECT_EQ(registry.Find(Mac("00:d0:ef:12:34:56:78:9a")), std::nullopt) << "not an EUI-48";
}

TEST(VendorRegistry, AFolderWithoutTheFilesKnowsNoMaker) {
  RegistryFolder folder;
  const VendorRegistry registry = VendorRegistry::Load(folder.Path());
  EXPECT_TRUE(registry.Empty());
  EXPECT_EQ(registry.Find(Mac("00:d0:ef:12:34:56")), std::nullopt);
}

TEST(HardwareAddress, TextIsLowerCaseWithColonsAndTheLocalBitIsRead) {
  struct Case {
    const char* text;
    std::optional<std::string> canonical;  // nullopt: refused
    bool local;
  };
  const Case cases[] = {
      {"00:D0:EF:0a:0B:0c", "00:d0:ef:0a:0b:0c", false},
      {"02:00:00:00:00:01", "02:00:00:00:00:01", true},
      {"fe:ff:ff:ff:ff:ff", "fe:ff:ff:ff:ff:ff", true},
      {"01:00:5e:00:00:01", "01:00:5e:00:00:01", false},  // group bit alone
      {"02:00:00:00:00:01:02:03", "02:00:00:00:00:01:02:03", false},  // not an EUI-48
      {"00:d0:ef:0a:0b", "00:d0:ef:0a:0b", false},
      {"", std::nullopt, false},
      {"00:d0:", std::nullopt, false},
      {"0:d0:ef:0a:0b:0c", std::nullopt, false},
      {"00-d0-ef-0a-0b-0c", std::nullopt, false},
      {"00:g0:ef:0a:0b:0c", std::nullopt, false},
  };
  for (const Case& c : cases) {
    const std::optional<HardwareAddress> address = HardwareAddress::Parse(c.text);
    ASSERT_EQ(address.has_value(), c.canonical.has_value()) << c.text;
    if (!address) continue;
    EXPECT_EQ(address->ToString(), *c.canonical) << c.text;
    EXPECT_EQ(address->LocallyAdministered(), c.local) << c.text;
  }
}

}  // namespace
}  // namespace vireo
