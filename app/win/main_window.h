// MainWindow: the update list in a virtual list view fed by EntryList, the menus, the
// status bar, the drop target, start-up with a list file and the close question.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/app_state.h"
#include "win/win32_port.h"

namespace tarvelo {

class MainWindow : private EntryListObserver {
 public:
  // Creates and shows the main window. listArgument is the first command-line
  // argument, loaded when the window is first activated.
  static HWND Create(AppState& state, Win32Port& port, std::optional<std::string> listArgument,
                     int showCommand = SW_SHOW);

 private:
  MainWindow(AppState& state, Win32Port& port, std::optional<std::string> listArgument)
      : state_(state), port_(port), listArgument_(std::move(listArgument)) {}

  template <typename T>
  friend T* WindowObject(HWND, UINT, LPARAM);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR self);
  static LRESULT CALLBACK StatusProc(HWND status, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void OnCreate();
  void OnSize(int width, int height);
  void OnCommand(UINT id);
  LRESULT OnNotify(const NMHDR& header);
  void OnDropFiles(HDROP drop);
  void OnActivate(WORD activation);
  void OnStartUp();
  void OnClose();
  void OnDestroy();
  void OnListKey(WPARAM keyCode);
  void OnListRightButton();

  void OnGetDispInfo(NMLVDISPINFOW& info);
  void OnItemChanged(const NMLISTVIEW& change);
  void OnSelectionRangeChanged(int from, int to, bool selected);

  void OnRowCountChanged() override;
  void OnRowChanged(int row) override;
  void OnScrollIntoView(int row) override;

  void LetListFallBehind();
  void CatchUpList();
  void TakeSelectionFromList(int row, bool selected);
  void ShowSelectionInList(int row, bool selected);

  AppState& state_;
  Win32Port& port_;
  std::optional<std::string> listArgument_;
  HWND hwnd_ = nullptr;
  HWND list_ = nullptr;
  HWND status_ = nullptr;
  HMENU listMenu_ = nullptr;
  bool activated_ = false;
  // The selection the list control holds, row by row, so a change of the rows only
  // sends the control the rows whose selection differs.
  std::vector<uint8_t> listSelection_;
  bool takingSelection_ = false;
  bool showingSelection_ = false;
  // The list control catches up with the rows (their count, texts, selection and the row
  // to scroll to) at most twice a second, and before anything reads or paints it: each
  // update costs the control far more than a row, and loads, deletions and replacements
  // change the rows once per row.
  bool listBehind_ = false;
  int scrollTarget_ = -1;
};

}  // namespace tarvelo
