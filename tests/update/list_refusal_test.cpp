/*
 * Runs a table of release lists through RefuseList and compares the answer with the one each case
 * expects: no refusal, or a reason with the names it concerns. The cases are built from small
 * helpers that fill in acceptable values, so each spells out just what it is about. Rows are kept
 * in list order, because the expected answer is about the first unfit row and not the worst one.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "update/list_refusal.h"

namespace tarvelo {
namespace {

// 32 hex digits in upper case. The length cases are cut from it: substr(1) leaves 31 digits and an
// added "0" makes 33, so a change of its length would change what they try. The lower-case case
// repeats the same digits by hand and has to be kept in step.
constexpr const char* kDigest = "9A16F5A5DF99FB8BAAB9E1981D9104DE";

// The defaults pass the digest and size checks, so a row given by name alone can be refused for
// its name only. A case about the size has to pass kDigest too, as the size comes last.
FileEntry Row(std::string name, std::string digest = kDigest, int64_t size = 5) {
  FileEntry row;
  row.FileName = std::move(name);
  row.MD5 = std::move(digest);
  row.Size = size;
  return row;
}

struct Case {
  const char* what;
  std::vector<FileEntry> rows;
  // Empty when the list is to be accepted.
  std::optional<ListRefusal> refusal;
};

// For SameWindowsFile, name is the later row's and otherName the earlier one's: "Sub\A.txt"
// followed by "sub\a.TXT" expects "sub\a.TXT" first. The other reasons leave otherName empty, and
// that is checked as well.
ListRefusal Refused(RefusalReason reason, std::string name, std::string otherName = "") {
  return {reason, std::move(name), std::move(otherName)};
}

TEST(RefuseList, RefusesTheFirstUnfitRowAndAcceptsTheRest) {
  const Case cases[] = {
      {"an ordinary list", {Row("bin\\app.exe"), Row("sub/b.txt"), Row("empty.txt", kDigest, 0)}, std::nullopt},
      {"no rows at all", {}, std::nullopt},
      {"a digest in lower case", {Row("a.txt", "9a16f5a5df99fb8baab9e1981d9104de")}, std::nullopt},
      {"a name that only begins like the state folder", {Row(".tarvelo2\\a.txt"), Row(".tarvelox")}, std::nullopt},
      // ß has no simple upper case: a Windows client keeps the two apart.
      {"names that fold apart on Windows", {Row("straße.txt"), Row("STRASSE.TXT")}, std::nullopt},

      {"a way out of the folder", {Row("..\\evil.exe")}, Refused(RefusalReason::UnsafeName, "..\\evil.exe")},
      {"a drive", {Row("C:\\Windows\\evil.dll")}, Refused(RefusalReason::UnsafeName, "C:\\Windows\\evil.dll")},
      {"a leading separator", {Row("\\etc\\passwd")}, Refused(RefusalReason::UnsafeName, "\\etc\\passwd")},
      {"a device", {Row("sub\\con.txt")}, Refused(RefusalReason::UnsafeName, "sub\\con.txt")},
      {"an alternate stream", {Row("a.txt:hidden")}, Refused(RefusalReason::UnsafeName, "a.txt:hidden")},
      {"a name ending in a dot", {Row("a.")}, Refused(RefusalReason::UnsafeName, "a.")},
      {"an empty name", {Row("")}, Refused(RefusalReason::UnsafeName, "")},

      {"the state folder", {Row(".tarvelo")}, Refused(RefusalReason::StateFolder, ".tarvelo")},
      {"a file in it", {Row(".tarvelo\\journal")}, Refused(RefusalReason::StateFolder, ".tarvelo\\journal")},
      {"a file in it, other case and separator",
       {Row(".TarVelo/staging/0")},
       Refused(RefusalReason::StateFolder, ".TarVelo/staging/0")},

      {"one name twice",
       {Row("a.txt"), Row("b.txt"), Row("a.txt")},
       Refused(RefusalReason::SameWindowsFile, "a.txt", "a.txt")},
      {"names that differ in ASCII case",
       {Row("Sub\\A.txt"), Row("sub\\a.TXT")},
       Refused(RefusalReason::SameWindowsFile, "sub\\a.TXT", "Sub\\A.txt")},
      {"names that differ in their separator",
       {Row("sub\\a.txt"), Row("sub/a.txt")},
       Refused(RefusalReason::SameWindowsFile, "sub/a.txt", "sub\\a.txt")},
      // Wine's short name of .tarvelo, and one Windows gives longfilename.txt.
      {"the state folder by its short name",
       {Row("_TAR~KDA\\planted.txt")},
       Refused(RefusalReason::ShortName, "_TAR~KDA\\planted.txt")},
      {"a file by its short name",
       {Row("longfilename.txt"), Row("LONGFI~1.TXT")},
       Refused(RefusalReason::ShortName, "LONGFI~1.TXT")},
      {"a folder by its short name, lower case",
       {Row("progra~1/app.exe")},
       Refused(RefusalReason::ShortName, "progra~1/app.exe")},
      {"a '~' that no short name has", {Row("~WRL0001.tmp"), Row("notes~v2.html")}, std::nullopt},

      {"names that differ in Cyrillic case",
       {Row("Фото.jpg"), Row("фото.JPG")},
       Refused(RefusalReason::SameWindowsFile, "фото.JPG", "Фото.jpg")},

      {"no digest", {Row("a.txt", "")}, Refused(RefusalReason::BadDigest, "a.txt")},
      {"a digit short", {Row("a.txt", std::string(kDigest).substr(1))}, Refused(RefusalReason::BadDigest, "a.txt")},
      {"a digit over", {Row("a.txt", std::string(kDigest) + "0")}, Refused(RefusalReason::BadDigest, "a.txt")},
      {"a letter that is no hex digit",
       {Row("a.txt", "9A16F5A5DF99FB8BAAB9E1981D9104DG")},
       Refused(RefusalReason::BadDigest, "a.txt")},
      {"a negative size", {Row("a.txt", kDigest, -1)}, Refused(RefusalReason::BadSize, "a.txt")},

      {"the first unfit row in list order",
       {Row("a.txt"), Row("b.txt", kDigest, -1), Row("..\\c.txt")},
       Refused(RefusalReason::BadSize, "b.txt")},
      {"a row's name before its digest", {Row("..\\a.txt", "")}, Refused(RefusalReason::UnsafeName, "..\\a.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<ListRefusal> refusal = RefuseList(c.rows);
    // Ends the whole test on a mismatch, since the comparisons below read both optionals and need
    // both to hold a value.
    ASSERT_EQ(refusal.has_value(), c.refusal.has_value());
    // Both are empty here, so an accepted list has nothing more to compare.
    if (!refusal) continue;
    EXPECT_EQ(refusal->reason, c.refusal->reason);
    // Names must come back exactly as the list spells them, with case and separators unchanged,
    // even where rows were matched without regard to either.
    EXPECT_EQ(refusal->name, c.refusal->name);
    EXPECT_EQ(refusal->otherName, c.refusal->otherName);
  }
}

}  // namespace
}  // namespace tarvelo
