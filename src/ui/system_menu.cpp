#include "ui/system_menu.h"

#include "text/string_table.h"

namespace vireo {
namespace {

constexpr int kHelpContentsString = 102;
constexpr int kAboutString = 101;

}  // namespace

std::unique_ptr<QMenu> BuildSystemMenuFor(QWidget* parent, bool closeEnabled,
                                          const SystemMenuHandlers& handlers) {
  auto menu = std::make_unique<QMenu>(parent);
  menu->setObjectName(QStringLiteral("systemMenu"));
  QAction* minimize = menu->addAction(QStringLiteral("最小化 (&N)"));
  QObject::connect(minimize, &QAction::triggered, menu.get(), handlers.minimize);
  QAction* size = menu->addAction(QStringLiteral("サイズ変更 (&S)"));
  size->setEnabled(false);
  menu->addSeparator();
  QAction* close = menu->addAction(QStringLiteral("閉じる (&C)\tAlt+F4"));
  close->setEnabled(closeEnabled);
  QObject::connect(close, &QAction::triggered, menu.get(), handlers.close);

  const auto help = StringTableText(kHelpContentsString);
  const auto about = StringTableText(kAboutString);
  const bool anyOwn = (help && !help->empty()) || (about && !about->empty());
  if (anyOwn) menu->addSeparator();
  if (help && !help->empty()) {
    QObject::connect(menu->addAction(QString::fromStdString(*help)), &QAction::triggered,
                     menu.get(), handlers.helpContents);
  }
  if (about && !about->empty()) {
    QObject::connect(menu->addAction(QString::fromStdString(*about)), &QAction::triggered,
                     menu.get(), handlers.about);
  }
  return menu;
}

}  // namespace vireo
