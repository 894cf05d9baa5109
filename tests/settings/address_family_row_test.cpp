// The list of which family a host name resolves to, as each of the four
// settings dialogs shows, resets and saves it.
#include "settings/mlt_ping_settings_dialog.h"
#include "settings/ping_settings_dialog.h"
#include "settings/port_scan_settings_dialog.h"
#include "settings/troute_settings_dialog.h"

#include "dialog_test_support.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <functional>

namespace vireo {
namespace {

constexpr int kFamily = SettingsDialog::kAddressFamilyId;

struct DialogCase {
  const char* section;
  SettingKey firstKey;
  std::function<std::unique_ptr<SettingsDialog>()> open;
};

class AddressFamilyRowTest : public DialogTest {
 protected:
  std::vector<DialogCase> Cases() {
    return {
        {"PingSettings", ping_settings::kTestCount, [this] { return std::unique_ptr<SettingsDialog>(Open<PingSettingsDialog>()); }},
        {"MltPingSettings", mlt_ping_settings::kTimeout,
         [this] { return std::unique_ptr<SettingsDialog>(Open<MltPingSettingsDialog>()); }},
        {"TrouteSettings", troute_settings::kStartHop,
         [this] { return std::unique_ptr<SettingsDialog>(Open<TrouteSettingsDialog>()); }},
        {"PortScanSettings", port_scan_settings::kStartPort,
         [this] { return std::unique_ptr<SettingsDialog>(Open<PortScanSettingsDialog>()); }},
    };
  }

  static void Choose(QComboBox* list, Qt::Key key, int times) {
    list->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < times; ++i) QTest::keyClick(list, key);
  }
};

TEST_F(AddressFamilyRowTest, ShowsTheStoredChoiceInARowOfItsOwnBesideTheOtherControls) {
  const QStringList choices = {QStringLiteral("IPv4 優先"), QStringLiteral("IPv6 優先"),
                               QStringLiteral("IPv4 のみ"), QStringLiteral("IPv6 のみ")};
  for (const DialogCase& c : Cases()) {
    SCOPED_TRACE(c.section);
    WriteText(file_, std::string("[") + c.section + "]\nAddressFamily=3\n");
    auto dialog = c.open();
    QComboBox* list = List(dialog.get(), kFamily);
    QLabel* label = Label(dialog.get(), kFamily);
    ASSERT_TRUE(list && label);
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
    EXPECT_EQ(entries, choices);
    EXPECT_EQ(list->currentIndex(), 3);
    EXPECT_EQ(label->text(), QStringLiteral("IP バージョン ："));
    // Whole inside the dialog, overlapping no other control and no frame.
    const QRect inside = dialog->rect();
    for (QWidget* part : {static_cast<QWidget*>(list), static_cast<QWidget*>(label)}) {
      EXPECT_TRUE(inside.contains(part->geometry())) << part->objectName().toStdString();
      for (QWidget* other : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == list || other == label || !other->isVisible()) continue;
        EXPECT_FALSE(part->geometry().intersects(other->geometry()))
            << part->objectName().toStdString() << " covers " << other->objectName().toStdString()
            << " " << other->metaObject()->className();
      }
    }
    EXPECT_FALSE(list->geometry().intersects(label->geometry()));
  }
}

TEST_F(AddressFamilyRowTest, CancelKeepsTheFileAndOkSavesTheChoiceWithTheOthersInOneRewrite) {
  for (const DialogCase& c : Cases()) {
    SCOPED_TRACE(c.section);
    const std::string before = std::string("[") + c.section + "]\nAddressFamily=2\n[Other]\nkey=value\n";
    WriteText(file_, before);
    auto cancelled = c.open();
    QComboBox* list = List(cancelled.get(), kFamily);
    EXPECT_EQ(list->currentIndex(), 2);
    Choose(list, Qt::Key_Up, 1);
    EXPECT_EQ(list->currentIndex(), 1);
    Click(Button(cancelled.get(), 10));
    EXPECT_EQ(list->currentIndex(), 0) << "the defaults are IPv4 first";
    Click(Button(cancelled.get(), 2));
    EXPECT_EQ(FileText(), before);

    auto dialog = c.open();
    Choose(List(dialog.get(), kFamily), Qt::Key_Down, 1);
    // Every rename over the file is one rewrite. Watching both ends of a
    // rename keeps the kernel from folding two alike events into one.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, folder_.Path().c_str(), IN_MOVED_FROM | IN_MOVED_TO), 0);
    Click(Button(dialog.get(), 1));
    int rewrites = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;) {
      for (char* at = events; at < events + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if ((event->mask & IN_MOVED_TO) && event->len > 0 && file_.filename() == event->name) {
          ++rewrites;
        }
        at += sizeof(inotify_event) + event->len;
      }
    }
    close(watch);
    EXPECT_EQ(rewrites, 1);
    EXPECT_EQ(store_.ReadInt(c.section, "AddressFamily", -1), 3);
    EXPECT_EQ(store_.ReadInt(c.section, c.firstKey.key, -1), c.firstKey.defaultValue)
        << "the other keys are saved with it";
    EXPECT_EQ(store_.ReadString("Other", "key"), "value");
  }
}

TEST_F(AddressFamilyRowTest, AHandEditedChoiceOutsideTheListIsHandledAsTheOtherLists) {
  for (const DialogCase& c : Cases()) {
    SCOPED_TRACE(c.section);
    WriteText(file_, std::string("[") + c.section + "]\nAddressFamily=9\n");
    auto dialog = c.open();
    EXPECT_EQ(List(dialog.get(), kFamily)->currentIndex(), -1);
    Click(Button(dialog.get(), 1));
    EXPECT_EQ(store_.ReadInt(c.section, "AddressFamily", 0), -1);
  }
}

}  // namespace
}  // namespace vireo
