// Sorting the main window's list by a click on a column header: the rows, the header's
// arrow, 撤销排序, and the lists saved from each order.
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "app/win/main_menu.h"
#include "common/utf8.h"
#include "listfile/xml_list.h"
#include "model/job.h"
#include "tests/test_files.h"
#include "tests/win/gui_test_support.h"
#include "win/controls.h"

namespace tarvelo::testing {
namespace {

enum Arrow { kNone, kUp, kDown };

class SortWindowTest : public GuiTest {
 protected:
  HWND Header() const { return reinterpret_cast<HWND>(SendMessageW(List(), LVM_GETHEADER, 0, 0)); }

  // A press and release of the left button over the column's header item, as the mouse
  // delivers them: the header tells the list, which tells the main window.
  void ClickHeader(int column) {
    RECT item{};
    SendMessageW(Header(), HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SendMessageW(Header(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(Header(), WM_LBUTTONUP, 0, at);
    PumpPending();
  }

  std::vector<Arrow> Arrows() const {
    std::vector<Arrow> arrows;
    for (int column = 0; column < kColumnCount; ++column) {
      HDITEMW item{};
      item.mask = HDI_FORMAT;
      SendMessageW(Header(), HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item));
      arrows.push_back((item.fmt & HDF_SORTUP) ? kUp : (item.fmt & HDF_SORTDOWN) ? kDown : kNone);
    }
    return arrows;
  }

  // The names as the list control shows them.
  std::vector<std::string> ShownNames() const {
    std::vector<std::string> names;
    for (int row = 0; row < ListRowCount(); ++row) names.push_back(ListCell(List(), row, kColumnFileName));
    return names;
  }

  std::string SaveAs(const std::string& name) {
    const std::string path = temp.Path(name);
    port.dialogPaths.push_back(path);
    SendMessageW(main, WM_COMMAND, IDM_SAVE_LIST_AS, 0);
    PumpPending();
    return ReadBytes(path);
  }

  std::string UndoText() const {
    HMENU edit = GetSubMenu(GetMenu(main), 1);
    SendMessageW(main, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit), 1);
    wchar_t text[64] = {};
    GetMenuStringW(edit, IDM_UNDO, text, 64, MF_BYCOMMAND);
    return WideToUtf8(text);
  }

  TempFolder temp;
};

struct Row {
  const char* name;
  int64_t size;
};
// Files of the root before the folder data, '_' after the letters, case folded, and two
// pairs of equal sizes whose order shows the sort is stable.
const Row kRows[] = {{"b.txt", 30},          {"data\\x.pak", 5},   {"A.txt", 20},
                     {"_readme", 10},        {"data\\Sub\\y.dat", 40}, {"Data-old.ini", 5},
                     {"\xE6\x96\x87\xE4\xBB\xB6.dat", 20}};

// The list a save writes for the rows in this order of names.
std::string ListBytes(const std::vector<std::string>& names) {
  std::map<std::string, int64_t> sizes;
  for (const Row& row : kRows) sizes[row.name] = row.size;
  EntryList list;
  for (const std::string& name : names) {
    list.AppendEntry({name, "0123456789ABCDEF0123456789ABCDEF", sizes.at(name), std::to_string(sizes.at(name)) + " B"});
  }
  return FormatXmlList(list).value_or("<unwritable>");
}

TEST_F(SortWindowTest, HeaderClicksSortEitherWayWithTheArrowAndEachSortIsUndone) {
  OpenMain();
  std::vector<std::string> original;
  for (const Row& row : kRows) {
    state.entries.AppendEntry(
        {row.name, "0123456789ABCDEF0123456789ABCDEF", row.size, std::to_string(row.size) + " B"});
    original.push_back(row.name);
  }
  state.entries.MarkSaved();
  PumpPending();
  SelectInList(List(), 2);  // A.txt
  const std::string originalFile = SaveAs("original.xml");
  ASSERT_EQ(originalFile, ListBytes(original));

  ClickHeader(kColumnBlank);
  EXPECT_EQ(ShownNames(), original);
  EXPECT_EQ(Arrows(), (std::vector<Arrow>{kNone, kNone, kNone, kNone}));
  EXPECT_EQ(UndoText(), "撤销\tCtrl+Z");

  const std::vector<std::string> ascending = {"A.txt", "b.txt", "Data-old.ini", "_readme",
                                              "\xE6\x96\x87\xE4\xBB\xB6.dat", "data\\x.pak", "data\\Sub\\y.dat"};
  ClickHeader(kColumnFileName);
  EXPECT_EQ(ShownNames(), ascending);
  EXPECT_EQ(Arrows(), (std::vector<Arrow>{kNone, kUp, kNone, kNone}));
  EXPECT_EQ(ListSelection(List()), std::vector<int>{0}) << "the selection goes with its row";
  EXPECT_EQ(WindowTextUtf8(main), "*Tarvelo");
  EXPECT_EQ(UndoText(), "撤销排序\tCtrl+Z");
  EXPECT_EQ(SaveAs("ascending.xml"), ListBytes(ascending));

  const std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
  ClickHeader(kColumnFileName);
  EXPECT_EQ(ShownNames(), descending);
  EXPECT_EQ(Arrows(), (std::vector<Arrow>{kNone, kDown, kNone, kNone}));
  EXPECT_EQ(SaveAs("descending.xml"), ListBytes(descending));

  // From the descending names: equal sizes keep that order.
  ClickHeader(kColumnSizeText);
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"data\\x.pak", "Data-old.ini", "_readme",
                                                    "\xE6\x96\x87\xE4\xBB\xB6.dat", "A.txt", "b.txt",
                                                    "data\\Sub\\y.dat"}));
  EXPECT_EQ(Arrows(), (std::vector<Arrow>{kNone, kNone, kNone, kUp}));

  // Each undo brings back the rows and the arrow of the state before.
  PressKey(List(), 'Z', 1);
  EXPECT_EQ(ShownNames(), descending);
  EXPECT_EQ(Arrows(), (std::vector<Arrow>{kNone, kDown, kNone, kNone}));
  EXPECT_EQ(WindowTextUtf8(main), "Tarvelo") << "the descending list was saved last";
  PressKey(List(), 'Z', 1);
  EXPECT_EQ(ShownNames(), ascending);
  EXPECT_EQ(Arrows(), (std::vector<Arrow>{kNone, kUp, kNone, kNone}));
  PressKey(List(), 'Z', 1);
  EXPECT_EQ(ShownNames(), original);
  EXPECT_EQ(Arrows(), (std::vector<Arrow>{kNone, kNone, kNone, kNone}));
  EXPECT_EQ(ListSelection(List()), std::vector<int>{2});
  EXPECT_EQ(SaveAs("undone.xml"), originalFile);

  PressKey(List(), 'Y', 1);
  EXPECT_EQ(ShownNames(), ascending);
  EXPECT_EQ(Arrows(), (std::vector<Arrow>{kNone, kUp, kNone, kNone}));
  // A row added, as a processing run adds them, leaves the rows out of that order.
  state.entries.AppendEntry({"0.txt", "", 0, "0 B"});
  EXPECT_EQ(ListRowCount(), 8);
  EXPECT_EQ(Arrows(), (std::vector<Arrow>{kNone, kNone, kNone, kNone}));
}

TEST_F(SortWindowTest, AClickWhileAJobRunsIsRefused) {
  OpenMain();
  for (const Row& row : kRows) state.entries.AppendEntry({row.name, "", row.size, ""});
  PumpPending();
  state.RunningJob = Job::Cleanup;
  ClickHeader(kColumnFileName);
  state.RunningJob = Job::None;
  EXPECT_EQ(ShownNames().front(), "b.txt");
  EXPECT_EQ(Arrows(), (std::vector<Arrow>{kNone, kNone, kNone, kNone}));
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, kBusyMessage);
}

}  // namespace
}  // namespace tarvelo::testing
