#include "ui/main_interface_combo.h"

#include <QAbstractItemView>
#include <QScrollBar>

#include "ui/main_local_addresses.h"

namespace vireo {

InterfaceComboBox::InterfaceComboBox(QWidget* parent)
    : QComboBox(parent), addresses_(LocalAddresses) {
  addItem(QStringLiteral("自動"));
  setCurrentIndex(0);
}

void InterfaceComboBox::Refill() {
  clear();
  addItem(QStringLiteral("自動"));
  listed_ = addresses_();
  for (const IpAddress& address : listed_) addItem(QString::fromStdString(address.ToString()));
  // The box is narrow; the dropped-down list shows an IPv6 address whole.
  view()->setMinimumWidth(view()->sizeHintForColumn(0) + view()->verticalScrollBar()->sizeHint().width() +
                          2 * view()->frameWidth());
  setCurrentIndex(-1);
}

IpAddress InterfaceComboBox::Chosen() const {
  const int entry = currentIndex() - 1;
  if (entry < 0 || entry >= static_cast<int>(listed_.size())) return IpAddress();
  return listed_[entry];
}

void InterfaceComboBox::showPopup() {
  Refill();
  QComboBox::showPopup();
}

void InterfaceComboBox::hidePopup() {
  QComboBox::hidePopup();
  if (currentIndex() < 0) setCurrentIndex(0);
}

}  // namespace vireo
