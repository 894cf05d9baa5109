#include "settings/beep.h"

#include <QApplication>

namespace vireo {
namespace {

std::function<void()>& BeepSlot() {
  static std::function<void()> beep;
  return beep;
}

}  // namespace

void SoundBeep() {
  if (BeepSlot()) {
    BeepSlot()();
  } else {
    QApplication::beep();
  }
}

std::function<void()> SetBeepFunction(std::function<void()> beep) {
  std::function<void()> previous = std::move(BeepSlot());
  BeepSlot() = std::move(beep);
  return previous;
}

}  // namespace vireo
