// The keys of the update list. They act only while the list has the focus; the window
// passes every key on to the list's own handling as well.
#pragma once

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

// Modifier state: Ctrl adds 1, Shift 2, Alt 4.
inline constexpr int kModifierCtrl = 1;
inline constexpr int kModifierShift = 2;
inline constexpr int kModifierAlt = 4;

// Runs the command of the first matching row of the key table; true when one ran.
bool HandleEntryListKey(AppState& state, UiPort& port, int keyCode, int modifiers);

}  // namespace tarvelo
