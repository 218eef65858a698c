#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "digest/feature_digest.h"
#include "tests/feature_digest_cases.h"
#include "tests/test_files.h"
#include "update/durable_files.h"
#include "update/staging.h"

#ifndef _WIN32
#include <cerrno>
#endif

namespace tarvelo {
namespace {

using testing::TempFolder;

// Bytes that differ from block to block, so a block hashed in the wrong place shows.
std::string Varied(size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 131 + i / 1048576) & 0xFF);
  return bytes;
}

FileEntry RowFor(const std::string& digest, int64_t size) {
  FileEntry row;
  row.FileName = "file.bin";
  row.MD5 = digest;
  row.Size = size;
  return row;
}

// A copy reads several blocks at once and hashes them side by side; the digest it checks
// must be the list's for every length, whole blocks or not, more blocks than one read.
TEST(UpdateStaging, CopiesPassTheirRowsWhateverTheirLength) {
  for (const testing::FeatureDigestCase& c : testing::kFeatureDigestCases) {
    TempFolder temp;
    ContainChangesIn(temp.Path());
    const std::string bytes = testing::FeatureDigestCaseBytes(c);
    const std::string from = temp.Write("release/file.bin", bytes);
    const std::string staged = temp.Path("staged");
    int64_t copied = 0;
    const auto failure = StageFile(from, staged, RowFor(c.digests[0], static_cast<int64_t>(c.length)), copied);
    EXPECT_FALSE(failure) << c.name;
    EXPECT_EQ(copied, static_cast<int64_t>(c.length)) << c.name;
    EXPECT_EQ(testing::ReadBytes(staged), bytes) << c.name;
  }
}

TEST(UpdateStaging, RefusesACopyWithOneByteChangedInALaterBlock) {
  TempFolder temp;
  ContainChangesIn(temp.Path());
  std::string bytes = Varied(9 * 1048576 + 5);
  const std::string listed = ComputeFeatureDigest(temp.Write("listed.bin", bytes));
  bytes[5 * 1048576 + 17] ^= 1;
  const std::string from = temp.Write("release/file.bin", bytes);
  const std::string staged = temp.Path("staged");
  int64_t copied = 0;
  const auto failure = StageFile(from, staged, RowFor(listed, static_cast<int64_t>(bytes.size())), copied);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->problem, StageProblem::Mismatch);
  EXPECT_FALSE(std::filesystem::exists(testing::PathFromUtf8(staged)));
}


#ifndef _WIN32
// A partial download's name can be worked out from its list, so whoever can write the
// folder can plant something under it: only a plain file of its own is ever continued,
// and a file made anew replaces whatever had its name, never writing through it.
TEST(UpdateStaging, OnlyAPlainFileOfItsOwnIsContinuedOrWritten) {
  enum class Planted { OwnFile, Link, SecondName };
  struct Case {
    const char* what;
    Planted planted;
    bool append;
    int error;  // what the open answers
    const char* after;  // the partial file's bytes after "new" was written
  };
  const Case cases[] = {
      {"continued: a file of its own", Planted::OwnFile, true, 0, "cut new"},
      {"continued: a link to another file", Planted::Link, true, ELOOP, nullptr},
      {"continued: a second name of another file", Planted::SecondName, true, EMLINK, nullptr},
      {"made anew: a link to another file", Planted::Link, false, 0, "new"},
      {"made anew: a second name of another file", Planted::SecondName, false, 0, "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    ContainChangesIn(temp.Path("install"));
    const std::string other = temp.Write("outside/other.txt", "someone's");
    const std::string partial = temp.Path("install/.tarvelo/partial/file.part");
    std::filesystem::create_directories(testing::PathFromUtf8(temp.Path("install/.tarvelo/partial")));
    switch (c.planted) {
      case Planted::OwnFile: temp.Write("install/.tarvelo/partial/file.part", "cut "); break;
      case Planted::Link: ASSERT_FALSE(temp.MakeLink("install/.tarvelo/partial/file.part", other).empty()); break;
      case Planted::SecondName:
        std::filesystem::create_hard_link(testing::PathFromUtf8(other), testing::PathFromUtf8(partial));
        break;
    }
    NewFile file;
    const int opened = c.append ? file.Append(partial) : file.Create(partial);
    EXPECT_EQ(opened, c.error);
    if (opened == 0) {
      EXPECT_EQ(file.Write("new", 3), 0);
      EXPECT_EQ(file.Finish(), 0);
      EXPECT_EQ(testing::ReadBytes(partial), c.after);
      EXPECT_FALSE(std::filesystem::is_symlink(testing::PathFromUtf8(partial)));
    }
    EXPECT_EQ(testing::ReadBytes(other), "someone's");
  }
}
#endif

}  // namespace
}  // namespace tarvelo
