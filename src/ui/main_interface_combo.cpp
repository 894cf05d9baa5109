#include "ui/main_interface_combo.h"

#include "net/ipv4_address.h"
#include "ui/main_local_addresses.h"

namespace vireo {

InterfaceComboBox::InterfaceComboBox(QWidget* parent)
    : QComboBox(parent), addresses_(LocalIpv4Addresses) {
  addItem(QStringLiteral("自動"));
  setCurrentIndex(0);
}

void InterfaceComboBox::Refill() {
  clear();
  addItem(QStringLiteral("自動"));
  for (uint32_t address : addresses_()) {
    addItem(QString::fromStdString(FormatDottedAddress(address)));
  }
  setCurrentIndex(-1);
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
