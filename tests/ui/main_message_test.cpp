// The real message boxes: what a user sees when a run fails or asks.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "settings/settings_store.h"
#include "net/helper_channel.h"
#include "ui/main_message.h"

namespace vireo {
namespace {

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};

// Reads the modal box once it shows and answers it, so that the call that
// opened it returns.
void AnswerNextBox(SeenBox* seen, QMessageBox::StandardButton answer) {
  QTimer::singleShot(10, [seen, answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return AnswerNextBox(seen, answer);
    *seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
    box->button(answer)->click();
  });
}

TEST(MessageBoxes, ErrorsShowTheirTextWithTheStopIconAndOk) {
  const struct {
    int32_t id;
    const char* text;
  } cases[] = {{4098, "ＩＰアドレスが不明か、無効です。"},
               {4104, "IPv6 のアドレス範囲が大き過ぎます。\nプレフィックス長は /120 ～ /128 を指定してください。"},
               {4106, "全ノードアドレスへの探索には、インターフェースを指定してください。\n"
                      "「インターフェース」で選ぶか、ff02::1%eth0 のように入力してください。"},
               {10013, "ソケットエラーです。    Code: WSAEACCES"},
               {12345, "エラーが発生しました。"}};  // no text of its own
  for (const auto& c : cases) {
    SeenBox seen;
    AnswerNextBox(&seen, QMessageBox::Ok);
    ShowMessageId(nullptr, c.id);
    EXPECT_EQ(seen.title, QString("Vireo 2.0")) << c.id;
    EXPECT_EQ(seen.text, QString::fromUtf8(c.text)) << c.id;
    EXPECT_EQ(seen.icon, QMessageBox::Critical) << c.id;
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok)) << c.id;
  }
}

TEST(MessageBoxes, TheAccessErrorOfARunSaysHowToAllowProbing) {
  // The capability goes to the helper, never to the program.
  const QString helper = QString::fromStdString(ProbeHelperHintPath());
  ASSERT_TRUE(helper.endsWith("/vireo-probe")) << helper.toStdString();
  const QString setcap = "sudo setcap cap_net_raw+ep " + helper;
  for (const bool maskQuery : {false, true}) {
    SeenBox seen;
    AnswerNextBox(&seen, QMessageBox::Ok);
    ShowRunError(nullptr, 10013, maskQuery ? MissingRight::kMaskSocket : MissingRight::kEchoSocket);
    const QStringList lines = seen.text.split('\n');
    ASSERT_EQ(lines.size(), 2) << maskQuery;
    EXPECT_EQ(lines[0], QString::fromUtf8("ソケットエラーです。    Code: WSAEACCES"));
    EXPECT_TRUE(lines[1].contains(setcap)) << lines[1].toStdString();
    EXPECT_FALSE(lines[1].contains(QCoreApplication::applicationFilePath())) << lines[1].toStdString();
    // A datagram socket cannot send the mask request, so the range is no help there.
    EXPECT_EQ(lines[1].contains("net.ipv4.ping_group_range"), !maskQuery) << maskQuery;
  }
  SeenBox other;
  AnswerNextBox(&other, QMessageBox::Ok);
  ShowRunError(nullptr, 4098);
  EXPECT_EQ(other.text, QString::fromUtf8("ＩＰアドレスが不明か、無効です。"));
}

TEST(MessageBoxes, AQuestionAnswersYesOrNo) {
  for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
    SeenBox seen;
    AnswerNextBox(&seen, answer);
    EXPECT_EQ(AskMessageId(nullptr, 1030), answer == QMessageBox::Yes);
    EXPECT_EQ(seen.title, QString("Vireo 2.0"));
    EXPECT_TRUE(seen.text.startsWith(QString::fromUtf8("指定されたホストの確認が出来ませんでした。")));
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
  }
}

TEST(MessageBoxes, ASettingThatCannotBeSavedIsToldOnceWithTheFileAndTheReason) {
  QTemporaryDir dir;
  const std::filesystem::path file = dir.filePath("vireo.INI").toStdString();
  SettingsStore store(file);
  store.WriteInt("Interface", "Mode", 1004);
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  std::vector<QString> shown;
  const MessageFunction previous = SetMessageFunction([&](QWidget*, MessageKind kind, const QString& text) {
    EXPECT_EQ(kind, MessageKind::Error);
    shown.push_back(text);
    return true;
  });
  ReportSettingsFailure(store, nullptr);

  store.WriteInt("Interface", "Mode", 1006);
  store.WriteString("Input", "000", "example.test");
  EXPECT_TRUE(shown.empty()) << "shown once the writer has returned";
  QCoreApplication::processEvents();
  SetMessageFunction(previous);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], QString::fromUtf8("設定を保存できませんでした。\n") + dir.filePath("vireo.INI") +
                          "\n" + QString::fromLocal8Bit(std::strerror(EACCES)));
  EXPECT_EQ(store.ReadInt("Interface", "Mode", 0), 1004);
}

// A program file that still carries the capability (dropped at start): the
// window says once, when its loop runs, to redo the install, naming the
// helper that alone should hold it and the program to take it off.
TEST(MessageBoxes, AnInstallFromBeforeTheHelperIsToldToBeRedone) {
  std::vector<QString> shown;
  const MessageFunction previous = SetMessageFunction([&](QWidget*, MessageKind kind, const QString& text) {
    EXPECT_EQ(kind, MessageKind::Error);
    shown.push_back(text);
    return true;
  });
  ReportReinstallNeeded(nullptr);
  EXPECT_TRUE(shown.empty());
  QCoreApplication::processEvents();
  SetMessageFunction(previous);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].contains(QString::fromUtf8("インストールをやり直してください"))) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains("「" + QString::fromStdString(ProbeHelperHintPath()) + "」"))
      << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains("sudo setcap -r " + QCoreApplication::applicationFilePath()))
      << shown[0].toStdString();
}

}  // namespace
}  // namespace vireo
