// Where the program keeps its settings: beside a program in a build tree,
// in the user's configuration folder once it is installed.
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <filesystem>

#include "ui/main_startup.h"
#include "ui/qt_translations.h"

namespace vireo {
namespace {

TEST(SettingsPathForTest, AnInstalledProgramKeepsItsSettingsInTheUsersConfigurationFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path root = dir.path().toStdString();
  const std::filesystem::path bin = root / "prefix" / "bin";
  const std::filesystem::path build = root / "build";
  const std::filesystem::path config = root / "config" / "Vireo";
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(build);

  // The install folder is writable here, as ~/.local/bin is, and still the
  // settings are the user's.
  EXPECT_EQ(SettingsPathFor(bin / "vireo", config, bin), config / "vireo.INI");
  EXPECT_TRUE(std::filesystem::is_directory(config));
  EXPECT_EQ(SettingsPathFor(root / "prefix" / "bin" / ".." / "bin" / "vireo", config, bin),
            config / "vireo.INI");

  EXPECT_EQ(SettingsPathFor(build / "vireo", config, bin), build / "vireo.INI");
  EXPECT_EQ(SettingsPathFor(bin / "vireo", config, ""), bin / "vireo.INI");
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

// Qt's own buttons and dialogs speak the window's language: the system's
// locale where Qt has a translation for it, Japanese for a C or English one.
TEST(QtTranslationsTest, QtsOwnTextsFollowTheLocaleAndFallBackToJapanese) {
  int argc = 1;
  char name[] = "startup_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  const struct {
    QLocale locale;
    const char* language;
    const char* cancel;
  } cases[] = {{QLocale::c(), "ja", "キャンセル"},
               {QLocale(QLocale::English, QLocale::UnitedStates), "ja", "キャンセル"},
               {QLocale(QLocale::German, QLocale::Germany), "de", "Abbrechen"},
               {QLocale(QLocale::Japanese, QLocale::Japan), "ja", "キャンセル"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    EXPECT_TRUE(InstallQtTranslations(app, c.locale).startsWith(QString::fromUtf8(c.language)));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), c.cancel);
    for (QTranslator* translator : app.findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(translator);
      delete translator;
    }
  }
}

TEST(DisplayAvailableTest, TheWindowOpensOnlyWhereQtHasADisplayToOpenItOn) {
  struct Case {
    std::vector<const char*> environment;  // NAME=VALUE
    std::vector<const char*> arguments;
    bool available;
  };
  const Case cases[] = {
      {{}, {}, false},
      {{"DISPLAY=:0"}, {}, true},
      {{"WAYLAND_DISPLAY=wayland-0"}, {}, true},
      {{"DISPLAY="}, {}, false},
      {{"QT_QPA_PLATFORM=offscreen"}, {}, true},
      {{"QT_QPA_PLATFORM=minimal"}, {}, true},
      {{"QT_QPA_PLATFORM=xcb"}, {}, false},
      {{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-0"}, {}, false},
      {{"QT_QPA_PLATFORM=wayland;xcb", "WAYLAND_DISPLAY=wayland-0"}, {}, true},
      {{"QT_QPA_PLATFORM=xcb:nograb", "DISPLAY=:1"}, {}, true},
      {{}, {"-platform", "offscreen"}, true},
      {{"DISPLAY=:0"}, {"-platform", "wayland"}, false},
  };
  for (const Case& c : cases) {
    QProcessEnvironment environment;
    QString shown;
    for (const char* pair : c.environment) {
      const QString text = QString::fromUtf8(pair);
      environment.insert(text.section(u'=', 0, 0), text.section(u'=', 1));
      shown += text + u' ';
    }
    QStringList arguments{QStringLiteral("vireo")};
    for (const char* argument : c.arguments) arguments << QString::fromUtf8(argument);
    shown += arguments.join(u' ');
    EXPECT_EQ(DisplayAvailable(arguments, environment), c.available) << shown.toStdString();
  }
}

}  // namespace
}  // namespace vireo
