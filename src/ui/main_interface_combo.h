#pragma once

#include <QComboBox>

#include <cstdint>
#include <functional>
#include <vector>

// The interface choice (1009): "自動" followed by the local IPv4 addresses,
// looked up afresh each time the list drops down.
namespace vireo {

class InterfaceComboBox : public QComboBox {
 public:
  using AddressSource = std::function<std::vector<uint32_t>()>;

  explicit InterfaceComboBox(QWidget* parent);

  // Tests give their own addresses; the default asks the system.
  void SetAddressSource(AddressSource source) { addresses_ = std::move(source); }
  // What dropping the list down does: the entries rebuilt, the choice lost.
  void Refill();

  void showPopup() override;
  void hidePopup() override;

 private:
  AddressSource addresses_;
};

}  // namespace vireo
