/*
 * Checks how the state of an install is read from its applied list, given the bytes of the new
 * list or not. Each case goes through two ways that must agree: ReadInstallState in one call, and
 * InstallStateRead, which is started first, told the new list later and asked for its result with
 * Take.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/test_files.h"
#include "update/install_state.h"

namespace tarvelo {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

constexpr char kListA[] =
    "<?xml version=\"1.0\" encoding=\"gb18030\"?>\n<UpdateList>\n"
    "\t<Param FileName=\"a.txt\" MD5=\"9A16F5A5DF99FB8BAAB9E1981D9104DE\" Size=\"5\"/>\n"
    "\t<Param FileName=\"sub\\b.txt\" MD5=\"9A16F5A5DF99FB8BAAB9E1981D9104DE\" Size=\"5\"/>\n</UpdateList>\n";
// The first row of kListA without the second, so the rows show which of the two lists was parsed.
constexpr char kListB[] =
    "<?xml version=\"1.0\" encoding=\"gb18030\"?>\n<UpdateList>\n"
    "\t<Param FileName=\"a.txt\" MD5=\"9A16F5A5DF99FB8BAAB9E1981D9104DE\" Size=\"5\"/>\n</UpdateList>\n";

std::vector<std::string> NamesOf(const std::vector<FileEntry>& rows) {
  std::vector<std::string> names;
  for (const FileEntry& row : rows) names.push_back(row.FileName);
  return names;
}

// The applied rows are parsed only when the applied list is not the new one; when it is,
// the new rows stand for them. One byte apart is another list.
TEST(InstallStateTest, TheAppliedRowsAreParsedOnlyWhenTheAppliedListDiffersFromTheNewOne) {
  struct Case {
    const char* name;
    // With nullopt no applied list is written at all; in newList it means that the reader is never
    // told of a new one.
    std::optional<std::string> applied;
    std::optional<std::string> newList;
    bool appliedIsNew;
    std::vector<std::string> appliedNames;
  };
  // In the first case the names are empty although kListA has two rows, which shows that the parse
  // was skipped. A missing or unreadable applied list gives no rows either, but there appliedIsNew
  // is false.
  const std::vector<Case> cases = {
      {"the same bytes", kListA, kListA, true, {}},
      {"another list", kListA, kListB, false, {"a.txt", "sub\\b.txt"}},
      {"one byte more", kListA, std::string(kListA) + "\n", false, {"a.txt", "sub\\b.txt"}},
      {"the new list not told", kListA, std::nullopt, false, {"a.txt", "sub\\b.txt"}},
      {"no applied list", std::nullopt, kListA, false, {}},
      {"an applied list that cannot be parsed", "not a list", kListA, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    temp.MakeFolder("inst/.tarvelo");
    const StateFolder state = StateFolderOf(temp.Path("inst"));
    if (c.applied) WriteBytes(state.AppliedList(), *c.applied);
    std::optional<std::string_view> told;
    // A view into the case's own string, which outlives both reads.
    if (c.newList) told = *c.newList;
    const InstallState read = ReadInstallState(state, told);
    EXPECT_EQ(read.appliedIsNew, c.appliedIsNew);
    EXPECT_EQ(NamesOf(read.appliedRows), c.appliedNames);

    // The same through the thread, told the new list after it started.
    InstallStateRead onThread(state);
    // When the new list is not told, Take must still return, with the applied rows parsed.
    if (c.newList) onThread.NewListRead(*c.newList);
    const InstallState taken = onThread.Take();
    EXPECT_EQ(taken.appliedIsNew, c.appliedIsNew);
    EXPECT_EQ(NamesOf(taken.appliedRows), c.appliedNames);
  }
}

}  // namespace
}  // namespace tarvelo
