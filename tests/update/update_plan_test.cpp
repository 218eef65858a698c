#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/row_file_path.h"
#include "tests/test_files.h"
#include "update/update_plan.h"

namespace tarvelo {
namespace {

using testing::TempFolder;

FileEntry Row(std::string name, std::string digest = "9A16F5A5DF99FB8BAAB9E1981D9104DE", int64_t size = 5) {
  FileEntry row;
  row.FileName = std::move(name);
  row.MD5 = std::move(digest);
  row.Size = size;
  return row;
}

std::vector<FileEntry> Rows(std::vector<std::string> names) {
  std::vector<FileEntry> rows;
  for (std::string& name : names) rows.push_back(Row(std::move(name)));
  return rows;
}

// A folder that holds what an earlier release left, spelled as a Linux folder may
// spell it: the rows find their files as a Windows client opens them.
class SurveyFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.Write("inst/Include/elf.h", "");
    temp.Write("inst/same.txt", "");
    temp.Write("inst/Kept.txt", "");
    temp.Write("inst/old.txt", "");
    temp.MakeFolder("inst/afolder");
    root = temp.Path("inst");
  }
  std::string At(const std::string& name) const { return RowFilePath(root, name); }

  TempFolder temp;
  std::string root;
};

TEST_F(SurveyFolderTest, EachNewRowGetsTheFileAWindowsClientOpens) {
  const FolderSurvey survey = SurveyFolder(root, Rows({"include\\ELF.H", "same.txt", "new\\c.txt"}), {});
  // A row whose file is not there keeps its own spelling: the place a new file goes.
  EXPECT_EQ(survey.rowFiles, (std::vector<std::string>{At("Include\\elf.h"), At("same.txt"), At("new\\c.txt")}));
  EXPECT_TRUE(survey.leftFiles.empty());
}

TEST_F(SurveyFolderTest, LeftFilesAreTheAppliedRowsNoNewRowNamesThatExist) {
  const std::vector<FileEntry> newRows = Rows({"same.txt", "kept.txt"});
  const std::vector<FileEntry> applied =
      Rows({"SAME.TXT", "KEPT.TXT", "old.txt", "Old.Txt", "missing.txt", "afolder", "include/elf.h"});
  const FolderSurvey survey = SurveyFolder(root, newRows, applied);
  EXPECT_EQ(survey.rowFiles, (std::vector<std::string>{At("same.txt"), At("Kept.txt")}));
  // Named again in another case: kept. Named twice: one file. Missing or a folder: nothing to remove.
  EXPECT_EQ(survey.leftFiles, (std::vector<std::string>{At("old.txt"), At("Include\\elf.h")}));
  EXPECT_EQ(survey.AllFiles(),
            (std::vector<std::string>{At("same.txt"), At("Kept.txt"), At("old.txt"), At("Include\\elf.h")}));
}

// A file digested as hex gives it.
FileDigest Found(const char* hex, int64_t size) { return FileDigest::OfHex(hex, size); }

std::string Shown(const FileToStage& item) {
  return std::to_string(item.row) + (item.source == FileSource::Folder ? " from " + item.from : " from the base");
}

constexpr const char* kA = "0123456789ABCDEF0123456789ABCDEF";
constexpr const char* kB = "11111111111111111111111111111111";
constexpr const char* kC = "22222222222222222222222222222222";
constexpr const char* kM = "33333333333333333333333333333333";
constexpr const char* kN = "44444444444444444444444444444444";
constexpr const char* kX = "55555555555555555555555555555555";
constexpr const char* kY = "66666666666666666666666666666666";
constexpr const char* kG = "77777777777777777777777777777777";

TEST(PlanUpdate, StagesWhatDiffersFromTheFolderOrTheBase) {
  const std::vector<FileEntry> rows = {
      Row("same.txt", kA, 5),     // 0: as it is, its digest in the other case
      Row("changed.txt", kB, 6),  // 1: other bytes, found nowhere
      Row("moved.txt", kM, 7),    // 2: missing, its bytes in a file the old release had elsewhere
      Row("copy.txt", kA, 5),     // 3: missing, its bytes in a file that stays
      Row("new.txt", kN, 8),      // 4: missing, found nowhere
      Row("grown.txt", kA, 9),    // 5: the digest a file has, another size
      Row("x.txt", kY, 1),        // 6: x and y swap their bytes
      Row("y.txt", kX, 1),        // 7
  };
  FolderSurvey survey;
  for (const FileEntry& row : rows) survey.rowFiles.push_back("/r/" + row.FileName);
  survey.leftFiles = {"/r/old/moved.txt", "/r/gone.txt"};
  const std::vector<FileDigest> digests = {
      Found("0123456789abcdef0123456789abcdef", 5), Found(kC, 6), {}, {}, {}, Found(kA, 5), Found(kX, 1), Found(kY, 1),
      Found(kM, 7), Found(kG, 3),
  };
  const UpdatePlan plan = PlanUpdate(rows, survey, digests);
  std::vector<std::string> staged;
  for (const FileToStage& item : plan.stage) staged.push_back(Shown(item));
  EXPECT_EQ(staged, (std::vector<std::string>{"1 from the base", "2 from /r/old/moved.txt", "3 from /r/same.txt",
                                               "4 from the base", "5 from the base", "6 from /r/y.txt",
                                               "7 from /r/x.txt"}));
  EXPECT_EQ(plan.remove, survey.leftFiles);
  EXPECT_TRUE(plan.FilesChange());
}

TEST(PlanUpdate, AFolderThatHoldsTheListChangesNothing) {
  const std::vector<FileEntry> rows = {Row("a.txt", kA, 5), Row("b.txt", kB, 0)};
  const FolderSurvey survey{{"/r/a.txt", "/r/b.txt"}, {}};
  const UpdatePlan plan = PlanUpdate(rows, survey, {Found(kA, 5), Found(kB, 0)});
  EXPECT_TRUE(plan.stage.empty());
  EXPECT_TRUE(plan.remove.empty());
  EXPECT_FALSE(plan.FilesChange());
  // A file of the old release to remove is a change of its own.
  const FolderSurvey withLeft{{"/r/a.txt", "/r/b.txt"}, {"/r/old.txt"}};
  EXPECT_TRUE(PlanUpdate(rows, withLeft, {Found(kA, 5), Found(kB, 0), Found(kG, 3)}).FilesChange());
}

}  // namespace
}  // namespace tarvelo
