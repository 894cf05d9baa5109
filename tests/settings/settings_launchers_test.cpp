#include "settings/settings_launchers.h"

#include "settings/mlt_ping_settings_dialog.h"
#include "settings/ping_settings_dialog.h"
#include "settings/port_scan_settings_dialog.h"
#include "settings/troute_settings_dialog.h"

#include "dialog_test_support.h"

#include <QTimer>

#include <functional>

namespace vireo {
namespace {

struct Launch {
  const char* name;
  std::function<void(const SettingsStore&, const HelpRequest&)> run;
  const char* title;
  int helpTopic;
};

class SettingsLaunchersTest : public DialogTest, public ::testing::WithParamInterface<Launch> {};

// While the launcher runs its dialog modally, presses help, F1 and then the
// given button of whatever dialog is on top.
void WhenModal(std::function<void(SettingsDialog&)> act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      ADD_FAILURE() << "no settings dialog is open";
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
      return;
    }
    act(*dialog);
  });
}

TEST_P(SettingsLaunchersTest, RunsItsDialogModallyWithTitleAndHelpTopic) {
  const Launch& launch = GetParam();
  QString title;
  std::vector<int> topics;
  const HelpRequest help = [&topics](int topic) { topics.push_back(topic); };

  WhenModal([&title](SettingsDialog& dialog) {
    title = dialog.windowTitle();
    Click(Button(&dialog, 57670));
    QTest::keyClick(&dialog, Qt::Key_F1);
    Click(Button(&dialog, 2));
  });
  launch.run(store_, help);
  EXPECT_EQ(title, QString::fromUtf8(launch.title));
  EXPECT_EQ(topics, (std::vector<int>{launch.helpTopic, launch.helpTopic}));
  EXPECT_FALSE(std::filesystem::exists(file_)) << "cancel writes nothing";

  WhenModal([](SettingsDialog& dialog) { Click(Button(&dialog, 1)); });
  launch.run(store_, help);
  EXPECT_TRUE(std::filesystem::exists(file_)) << "OK writes the section";
}

INSTANTIATE_TEST_SUITE_P(
    EachDialog, SettingsLaunchersTest,
    ::testing::Values(
        Launch{"ping",
               [](const SettingsStore& s, const HelpRequest& h) { ShowPingSettings(nullptr, s, 0, h); },
               "接続テスト 動作設定", 0x20000 + 130},
        Launch{"route_trace",
               [](const SettingsStore& s, const HelpRequest& h) { ShowTrouteSettings(nullptr, s, h); },
               "ルート追跡 動作設定", 0x20000 + 131},
        Launch{"host_search",
               [](const SettingsStore& s, const HelpRequest& h) { ShowPingSettings(nullptr, s, 1, h); },
               "ホスト検索 動作設定", 0x20000 + 132},
        Launch{"service_search",
               [](const SettingsStore& s, const HelpRequest& h) { ShowPortScanSettings(nullptr, s, h); },
               "サービス検索 動作設定", 0x20000 + 133}),
    [](const ::testing::TestParamInfo<Launch>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vireo
