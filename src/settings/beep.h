#pragma once

#include <functional>

// The settings dialogs complain about bad input with the standard beep and
// nothing else. Tests put their own function here to hear it.
namespace vireo {

void SoundBeep();

// Replaces the beep; an empty function restores the system's. Returns the
// previous one.
std::function<void()> SetBeepFunction(std::function<void()> beep);

}  // namespace vireo
