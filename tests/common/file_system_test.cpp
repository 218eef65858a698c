#include "common/file_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "common/system_error.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::PathFromUtf8;

// '\' separates only where the system says so: on Linux it may be part of a name.
TEST(LastPathComponent, FollowsTheSystemsLastSeparator) {
  const struct {
    const char* path;
    const char* posix;
    const char* windows;
  } cases[] = {
      {"list.xml", "list.xml", "list.xml"},
      {"/srv/pub/list.xml", "list.xml", "list.xml"},
      {"out/", "", ""},
      {"", "", ""},
      {"C:\\pub\\list.xml", "C:\\pub\\list.xml", "list.xml"},
      {"a\\b/c\\d", "c\\d", "d"},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    EXPECT_EQ(LastPathComponent(c.path), c.windows) << c.path;
#else
    EXPECT_EQ(LastPathComponent(c.path), c.posix) << c.path;
#endif
  }
}

TEST(ReadWholeFileUpTo, ReadsWhatFitsAndRefusesALongerFileUnread) {
  testing::TempFolder temp;
  const std::string fits = temp.Write("fits.txt", std::string(100, 'x'));
  const std::string longer = temp.Write("longer.txt", std::string(101, 'y'));
  std::set<std::string> read;
  testing::ScopedReadFault recorder([&read](const std::string& path, int64_t) {
    read.insert(path);
    return false;
  });
  const struct {
    std::string path;
    BoundedRead result;
    std::string bytes;
  } cases[] = {
      {fits, BoundedRead::Read, std::string(100, 'x')},
      {longer, BoundedRead::TooLarge, ""},
      {temp.Path("missing.txt"), BoundedRead::Unreadable, ""},
      {temp.MakeFolder("folder"), BoundedRead::Unreadable, ""},
#ifndef _WIN32
      {temp.MakeFifo("pipe"), BoundedRead::Unreadable, ""},
#endif
  };
  for (const auto& c : cases) {
    std::string bytes = "left from before";
    EXPECT_EQ(ReadWholeFileUpTo(c.path, 100, bytes), c.result) << c.path;
    EXPECT_EQ(bytes, c.bytes) << c.path;
  }
  EXPECT_EQ(read.count(longer), 0u);
}

// Each way a read fails is its own result, with the system's reason where it gave one.
TEST(ReadWholeFileOrWhy, TellsWhyAFileWasNotRead) {
  testing::TempFolder temp;
  const std::string failing = temp.Write("failing.txt", "bytes");
  testing::ScopedReadFault fault([&failing](const std::string& path, int64_t) { return path == failing; });
  const struct {
    std::string path;
    std::optional<FileReadFailure> failure;
    bool systemReason;
  } cases[] = {
      {temp.Write("file.txt", "bytes"), std::nullopt, false},
      {temp.Write("empty.txt", ""), std::nullopt, false},
      {temp.Path("missing.txt"), FileReadFailure::Missing, true},
      {temp.Path("missing/file.txt"), FileReadFailure::Missing, true},
      {temp.MakeFolder("folder"), FileReadFailure::Folder, false},
      {failing, FileReadFailure::Unreadable, false},  // a fault, not the system, failed it
#ifndef _WIN32
      {temp.MakeFifo("pipe"), FileReadFailure::NotRegularFile, false},
#endif
  };
  for (const auto& c : cases) {
    std::string bytes;
    const std::optional<FileReadError> error = ReadWholeFileOrWhy(c.path, bytes);
    EXPECT_EQ(error ? std::optional(error->failure) : std::nullopt, c.failure) << c.path;
    EXPECT_EQ(error && error->systemError != 0, c.systemReason) << c.path;
    if (!error) {
      EXPECT_EQ(bytes, testing::ReadBytes(c.path));
    }
  }
#ifndef _WIN32
  std::string bytes;
  EXPECT_EQ(SystemErrorText(ReadWholeFileOrWhy(temp.Path("missing.txt"), bytes)->systemError),
            "No such file or directory");
#endif
}

// A file that is small when opened and grows while it is read is cut off at the bound.
TEST(ReadWholeFileUpTo, AFileThatGrowsWhileReadStopsAtTheBound) {
  testing::TempFolder temp;
  const std::string path = temp.Write("grows.txt", "small");
  testing::ScopedReadFault grow([&path](const std::string& read, int64_t offset) {
    if (read == path && offset == 0) {
      std::ofstream(PathFromUtf8(path), std::ios::binary | std::ios::app) << std::string(1 << 20, 'g');
    }
    return false;
  });
  std::string bytes;
  EXPECT_EQ(ReadWholeFileUpTo(path, 1000, bytes), BoundedRead::TooLarge);
  EXPECT_LE(bytes.size(), 1000u);
}

// What tar and a careful rewrite leave: the bytes changed in place, the time of last
// write set back. Only the change time tells.
TEST(FileStamp, AFileRewrittenWithItsTimeRestoredHasANewChangeTime) {
  testing::TempFolder temp;
  const std::string path = temp.Write("x.bin", "AAAA");
  const auto restored = std::filesystem::last_write_time(PathFromUtf8(path)) - std::chrono::hours(24);
  std::filesystem::last_write_time(PathFromUtf8(path), restored);
  FileStamp before;
  ASSERT_TRUE(GetFileStamp(path, before));
  ASSERT_TRUE(testing::WaitForChangeTimePast(temp, before.changed));

  temp.Write("x.bin", "BBBB");
  std::filesystem::last_write_time(PathFromUtf8(path), restored);
  FileStamp after;
  ASSERT_TRUE(GetFileStamp(path, after));
  EXPECT_EQ(after.size, before.size);
  EXPECT_EQ(after.modified, before.modified);
  EXPECT_EQ(after.identity, before.identity);
  EXPECT_GT(after.changed, before.changed);
  EXPECT_NE(after, before);
}

// The settle rule compares stamps with the clock: both must count in the same unit from
// the same epoch (1601 on Windows, 1970 elsewhere).
TEST(FileStamp, TheClockAndTheStampsShareUnitAndEpoch) {
  const int64_t minute = 60 * kFileTimeUnitsPerSecond;
  const int64_t before = CurrentFileTime();
  testing::TempFolder temp;
  FileStamp stamp;
  ASSERT_TRUE(GetFileStamp(temp.Write("now.txt", "x"), stamp));
  EXPECT_GT(stamp.changed, before - minute);
  EXPECT_LT(stamp.changed, CurrentFileTime() + minute);
  testing::ScopedFileClockShift later(60 * minute);
  EXPECT_GT(CurrentFileTime(), stamp.changed + 59 * minute);
}

}  // namespace
}  // namespace tarvelo
