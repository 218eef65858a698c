// Answers the folder chooser as a user does: types a path into its path box and confirms,
// or cancels; and records what showed.
#pragma once

#include <windows.h>

#include <string>

#include "common/utf8.h"
#include "tests/win/gui_test_support.h"
#include "win/controls.h"

namespace tarvelo::testing {

// Under Wine the chooser is the file dialog in folder mode, whose path box is edt1.
inline constexpr int kFolderPathBox = 0x480;

struct FolderDialogSeen {
  bool shown = false;
  std::string title;
  HWND owner = nullptr;
  bool ownerEnabled = true;
  bool pathBox = false;
};

inline void AnswerFolderDialog(FolderDialogSeen& seen, std::wstring typed, bool confirm) {
  WhenDialogShows([&seen, typed = std::move(typed), confirm](HWND dialog) {
    seen.shown = true;
    seen.title = WindowTextUtf8(dialog);
    seen.owner = GetWindow(dialog, GW_OWNER);
    seen.ownerEnabled = seen.owner != nullptr && IsWindowEnabled(seen.owner);
    seen.pathBox = GetDlgItem(dialog, kFolderPathBox) != nullptr;
    if (!typed.empty()) SetDlgItemTextW(dialog, kFolderPathBox, typed.c_str());
    PostMessageW(dialog, WM_COMMAND, confirm ? IDOK : IDCANCEL, 0);
  });
}

}  // namespace tarvelo::testing
