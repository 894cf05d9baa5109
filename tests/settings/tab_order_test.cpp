#include "settings/mlt_ping_settings_dialog.h"
#include "settings/ping_settings_dialog.h"
#include "settings/port_scan_settings_dialog.h"
#include "settings/troute_settings_dialog.h"

#include "dialog_test_support.h"

#include <functional>

namespace vireo {
namespace {

using TabOrderTest = DialogTest;

// Tab from the first field round to it again, naming each control passed;
// the radios are left out (Tab visits the chosen one of a group).
QStringList TabRound(QWidget* dialog) {
  QStringList names;
  QWidget* first = QApplication::focusWidget();
  if (first == nullptr || first->window() != dialog) return names;
  QWidget* current = first;
  do {
    if (!current->objectName().startsWith(QStringLiteral("radio"))) names << current->objectName();
    QTest::keyClick(current, Qt::Key_Tab);
    current = QApplication::focusWidget();
  } while (current != nullptr && current != first && names.size() < 40);
  return names;
}

TEST_F(TabOrderTest, TabFollowsTheLayoutOrderOfEachDialog) {
  // UDP mode, so that the dummy-data box is enabled and takes part.
  WriteText(file_, "[PortScanSettings]\nTCP Mode=0\n");
  struct Case {
    const char* dialog;
    std::function<std::unique_ptr<SettingsDialog>()> open;
    QStringList expected;
  };
  const Case cases[] = {
      {"ping", [this] { return std::unique_ptr<SettingsDialog>(Open<PingSettingsDialog>()); },
       {"edit1009", "edit1019", "edit1011", "edit1013", "edit1017", "check1028", "list1060", "button1",
        "button2", "button10", "button57670"}},
      {"route trace",
       [this] { return std::unique_ptr<SettingsDialog>(Open<TrouteSettingsDialog>()); },
       {"edit1022", "edit1023", "edit1011", "list1021", "check1028", "list1060", "button1", "button10",
        "button2", "button57670"}},
      {"host search",
       [this] { return std::unique_ptr<SettingsDialog>(Open<MltPingSettingsDialog>()); },
       {"edit1011", "check1030", "check1029", "check1028", "list1060", "button1", "button2",
        "button10", "button57670"}},
      {"service search",
       [this] { return std::unique_ptr<SettingsDialog>(Open<PortScanSettingsDialog>()); },
       {"edit1049", "edit1048", "edit1019", "edit1011", "check1029", "list1060", "button1", "button2",
        "button10", "button57670", "list1010", "check1030", "check1031"}},
  };
  for (const Case& c : cases) {
    auto dialog = c.open();
    EXPECT_EQ(TabRound(dialog.get()), c.expected) << c.dialog;
  }
}

}  // namespace
}  // namespace vireo
