#include "ui/main_about_box.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "layout/dialog_units.h"
#include "ui/images.h"
#include "ui/version.h"

namespace vireo {

void RunAboutBox(QWidget* parent) {
  QDialog box(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
  box.setObjectName(QStringLiteral("aboutBox"));
  box.setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報 Vireo"));
  box.setFont(DialogFont(9));
  const DialogUnits units(box.font());
  box.setFixedSize(units.X(207), units.Y(49));

  auto* icon = new QLabel(&box);
  icon->setPixmap(ApplicationIconPixmap(32));
  icon->setGeometry(units.X(11), units.Y(14), 32, 32);

  auto* name = new QLabel(QStringLiteral("Vireo Version 3.0"), &box);
  name->move(units.X(38), units.Y(12));
  name->adjustSize();
  // The line above is the window's own text; this one carries the build's
  // version.
  auto* line = new QLabel(QStringLiteral("IPv4/IPv6 ネットワーク診断ツール " VIREO_VERSION), &box);
  line->move(units.X(44), units.Y(29));
  line->adjustSize();

  auto* ok = new QPushButton(QStringLiteral("OK"), &box);
  ok->setGeometry(units.Rect(152, 7, 46, 14));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
  box.exec();
}

}  // namespace vireo
