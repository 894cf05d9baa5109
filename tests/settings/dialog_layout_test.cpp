// What each dialog shows: its font, its size in dialog units, every caption
// of its layout, the stepping table of each spin; and how each numeric field
// corrects itself when it is left.
#include "settings/mlt_ping_settings_dialog.h"
#include "settings/ping_settings_dialog.h"
#include "settings/port_scan_settings_dialog.h"
#include "settings/spin_control.h"
#include "settings/troute_settings_dialog.h"

#include "dialog_test_support.h"

#include <QFontInfo>
#include <QGroupBox>

#include <functional>
#include <map>
#include <utility>

namespace vireo {
namespace {

using Steps = std::vector<std::pair<int, int>>;

Steps StepsOf(const std::vector<SpinAccel>& table) {
  Steps steps;
  for (const SpinAccel& entry : table) steps.emplace_back(entry.seconds, entry.step);
  return steps;
}

// The texts a user reads: labels (not the retry text, which follows the
// list), group titles, check boxes, radios and buttons.
QStringList Captions(QWidget* dialog) {
  QStringList texts;
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    if (!label->objectName().startsWith(QStringLiteral("text"))) texts << label->text();
  }
  for (QGroupBox* group : dialog->findChildren<QGroupBox*>()) texts << group->title();
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    if (!button->text().isEmpty()) texts << button->text();
  }
  texts.sort();
  return texts;
}

struct DialogCase {
  const char* name;
  std::function<std::unique_ptr<SettingsDialog>()> open;
  int widthDu, heightDu;
  QStringList captions;
  std::map<int, Steps> spins;  // spin id: its table
};

using DialogLayoutTest = DialogTest;

TEST_F(DialogLayoutTest, EachDialogShowsItsLayoutsCaptionsSizeAndSpinSteps) {
  const QStringList buttons = {"OK", "キャンセル", "標準設定", "ヘルプ"};
  const QString nsLookup = QStringLiteral("ホスト名の表示 （NS Lookup 実行)");
  const QString family = QStringLiteral("IP バージョン ：");
  const Steps fallback = {{0, 1}, {2, 5}, {5, 20}};  // seconds held: step
  const Steps counts = {{0, 1}, {1, 10}, {2, 50}, {3, 100}};
  const Steps delays = {{0, 1}, {1, 100}, {2, 500}};
  const Steps hops = {{0, 1}, {1, 5}, {2, 10}};
  const DialogCase cases[] = {
      {"ping", [this] { return std::unique_ptr<SettingsDialog>(Open<PingSettingsDialog>()); }, 195, 129,
       QStringList{"タイムアウト ：", "テスト回数 ：", "ＴＴＬ ：", "データサイズ ：", "テスト間隔 ：",
                   "バイト", "ホップ", "ミリ秒", "秒", "回", nsLookup, family} + buttons,
       {{1010, counts}, {1020, delays}, {1012, fallback}, {1014, fallback},
        {1018, {{0, 4}, {1, 8}, {2, 16}, {3, 64}}}}},
      {"route trace", [this] { return std::unique_ptr<SettingsDialog>(Open<TrouteSettingsDialog>()); },
       239, 151,
       QStringList{"タイムアウト ：", "開始ホップ ：", "最大ホップ数 ：", "ホップ", "秒", "標準 ：",
                   "使用プロトコル", "再試行 ：", nsLookup, family} + buttons,
       {{1025, hops}, {1026, hops}, {1012, fallback}}},
      {"host search", [this] { return std::unique_ptr<SettingsDialog>(Open<MltPingSettingsDialog>()); },
       203, 135,
       QStringList{"タイムアウト ：", "秒", "ネットワーク指定方法", "指定したホストが属するネットワーク",
                   "直接ネットワークアドレスを指定する", "タイムアウトは表示しない",
                   "エラー応答は表示しない", nsLookup, family} + buttons,
       {{1012, fallback}}},
      {"service search",
       [this] { return std::unique_ptr<SettingsDialog>(Open<PortScanSettingsDialog>()); }, 203, 194,
       QStringList{"開始ポート番号 ：", "終了ポート番号 ：", "テスト間隔 ：", "ミリ秒", "タイムアウト ：",
                   "秒", "サービスプロトコル", "ＴＣＰ", "ＵＤＰ",
                   "ＵＤＰダミーデータ（１バイト）を送信する", "サービス名の照会方法 ：",
                   "サービス名の照会で名前が判明したポートだけを調べる", "エラーステータスも表示する", family} +
           buttons,
       {{1050, counts}, {1051, counts}, {1020, delays}, {1012, fallback}}},
  };
  const DialogUnits units(DialogFont(10));
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = c.open();
    EXPECT_EQ(QFontInfo(dialog->font()).family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(dialog->size(), QSize(units.X(c.widthDu), units.Y(c.heightDu)));
    QStringList expected = c.captions;
    expected.sort();
    EXPECT_EQ(Captions(dialog.get()), expected);
    EXPECT_EQ(dialog->findChildren<SpinControl*>().size(), static_cast<qsizetype>(c.spins.size()));
    for (const auto& [id, steps] : c.spins) {
      auto* spin = dialog->findChild<SpinControl*>(QStringLiteral("spin%1").arg(id));
      ASSERT_NE(spin, nullptr) << id;
      EXPECT_EQ(StepsOf(spin->Accel()), steps) << id;
    }
  }
}

TEST_F(DialogLayoutTest, EveryClampedFieldBeepsAndShowsItsBoundWhenLeftOutOfRange) {
  struct Field {
    int edit;
    const char* below;
    const char* low;
    const char* above;
    const char* high;
  };
  const struct {
    const char* name;
    std::function<std::unique_ptr<SettingsDialog>()> open;
    std::vector<Field> fields;
  } cases[] = {
      {"ping", [this] { return std::unique_ptr<SettingsDialog>(Open<PingSettingsDialog>()); },
       {{1009, "0", "1", "1001", "1000"},
        {1019, "9", "10", "30001", "30000"},
        {1011, "0", "1", "601", "600"},
        {1013, "0", "1", "256", "255"},
        {1017, "-1", "0", "1025", "1024"}}},
      {"route trace", [this] { return std::unique_ptr<SettingsDialog>(Open<TrouteSettingsDialog>()); },
       {{1022, "0", "1", "256", "255"}, {1023, "0", "1", "256", "255"}, {1011, "0", "1", "601", "600"}}},
      {"host search", [this] { return std::unique_ptr<SettingsDialog>(Open<MltPingSettingsDialog>()); },
       {{1011, "0", "1", "601", "600"}}},
      {"service search",
       [this] { return std::unique_ptr<SettingsDialog>(Open<PortScanSettingsDialog>()); },
       {{1019, "9", "10", "30001", "30000"}, {1011, "0", "1", "601", "600"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = c.open();
    for (const Field& f : c.fields) {
      SCOPED_TRACE(f.edit);
      QLineEdit* edit = Edit(dialog.get(), f.edit);
      beeps_ = 0;
      TypeAndLeave(edit, QString::fromLatin1(f.below));
      EXPECT_EQ(edit->text(), QString::fromLatin1(f.low));
      TypeAndLeave(edit, QString::fromLatin1(f.above));
      EXPECT_EQ(edit->text(), QString::fromLatin1(f.high));
      EXPECT_EQ(beeps_, 2);
    }
  }
}

}  // namespace
}  // namespace vireo
