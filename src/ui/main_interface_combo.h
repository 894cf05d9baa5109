#pragma once

#include <QComboBox>

#include <functional>
#include <vector>

#include "net/ip_address.h"

// The interface choice (1009): "自動" followed by the local IPv4 addresses
// and then the IPv6 ones in their canonical text, looked up afresh each time
// the list drops down.
namespace vireo {

class InterfaceComboBox : public QComboBox {
 public:
  using AddressSource = std::function<std::vector<IpAddress>()>;

  explicit InterfaceComboBox(QWidget* parent);

  // Tests give their own addresses; the default asks the system.
  void SetAddressSource(AddressSource source) { addresses_ = std::move(source); }
  // What dropping the list down does: the entries rebuilt, the choice lost.
  void Refill();
  // The chosen address as it was listed (a link-local one with its
  // interface's index, even if that interface has gone since); unspecified
  // for "自動".
  IpAddress Chosen() const;

  void showPopup() override;
  void hidePopup() override;

 private:
  AddressSource addresses_;
  std::vector<IpAddress> listed_;  // the entries after "自動"
};

}  // namespace vireo
