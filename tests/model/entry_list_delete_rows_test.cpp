#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/entry_list.h"

namespace tarvelo {
namespace {

class CountingObserver : public EntryListObserver {
 public:
  void OnRowCountChanged() override { ++countChanges; }
  void OnRowChanged(int) override {}
  void OnScrollIntoView(int) override {}
  int countChanges = 0;
};

TEST(EntryListDeleteRowsTest, DeletesInOnePassAndKeepsTheOrder) {
  struct Case {
    std::vector<int> rows;
    std::string remaining;  // one letter per row
    int notifications;
  };
  const Case cases[] = {
      {{}, "abcde", 0},
      {{4, 0, 2}, "bd", 1},
      {{1, 1, 3}, "ace", 1},
      {{-1, 5, 99}, "abcde", 0},
      {{0, 1, 2, 3, 4}, "", 1},
      {{4}, "abcd", 1},
  };
  for (const Case& c : cases) {
    EntryList list;
    for (char name : std::string("abcde")) list.AppendEntry({std::string(1, name), "", 0, "", name == 'e'});
    CountingObserver observer;
    list.SetObserver(&observer);
    list.DeleteRows(c.rows);
    std::string names;
    for (const FileEntry& entry : list.Rows()) names += entry.FileName;
    EXPECT_EQ(names, c.remaining);
    EXPECT_EQ(observer.countChanges, c.notifications);
    // Row state travels with the row.
    if (!names.empty() && names.back() == 'e') {
      EXPECT_TRUE(list.IsSelected(list.RowCount() - 1));
    }
  }
}

}  // namespace
}  // namespace tarvelo
