#include "app/entry_list_keys.h"

#include "app/edit_commands.h"
#include "app/list_commands.h"
#include "app/open_list_command.h"
#include "app/save_list_command.h"

namespace tarvelo {
namespace {

constexpr int kAnyModifiers = -1;

struct KeyBinding {
  int keyCode;
  int modifiers;  // kAnyModifiers, or the exact state
  void (*run)(AppState&, UiPort&);
};

// Tried from the top; the first match wins.
constexpr KeyBinding kEntryListKeys[] = {
    {46, kAnyModifiers, DeleteSelectedRowsCommand},  // Delete
    {70, kModifierCtrl, OpenFindCommand},            // Ctrl+F
    {72, kModifierCtrl, OpenReplaceCommand},         // Ctrl+H
    {78, kModifierCtrl, NewListCommand},             // Ctrl+N
    {79, kModifierCtrl, OpenListCommand},            // Ctrl+O
    {83, kModifierCtrl, SaveListCommand},            // Ctrl+S
    {114, 0, FindNextCommand},                       // F3
    {65, kModifierCtrl, SelectAllRowsCommand},       // Ctrl+A
    {90, kModifierCtrl, UndoCommand},                // Ctrl+Z
    {89, kModifierCtrl, RedoCommand},                // Ctrl+Y
};

}  // namespace

bool HandleEntryListKey(AppState& state, UiPort& port, int keyCode, int modifiers) {
  for (const KeyBinding& binding : kEntryListKeys) {
    if (binding.keyCode != keyCode) continue;
    if (binding.modifiers != kAnyModifiers && binding.modifiers != modifiers) continue;
    binding.run(state, port);
    return true;
  }
  return false;
}

}  // namespace tarvelo
