#include "common/files_replacing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "common/system_error.h"
#include "common/temporary_name.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

std::set<std::string> NamesIn(const TempFolder& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.insert(testing::PathToUtf8(entry.path().filename()));
  }
  return names;
}

// The name a file system checks against its limit: the last component.
std::string LastComponent(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

TEST(TemporaryName, StaysInTheFolderAndWithinTheNameLimit) {
  const std::string folder = "some/folder/";
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"short", "list.xml"},
      {"244 bytes", std::string(240, 'n') + ".xml"},
      {"255 bytes", std::string(251, 'n') + ".xml"},
      {"85 three-byte characters", [] {
         std::string name;
         for (int i = 0; i < 85; ++i) name += "中";
         return name;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string temporary = TemporaryNameBeside(folder + c.name);
    ASSERT_EQ(temporary.rfind(folder, 0), 0u) << temporary;
    const std::string name = LastComponent(temporary);
    EXPECT_LE(name.size(), kMaxFileNameLength);
    EXPECT_NE(name, c.name);
    // What is left of the name is a whole prefix of it, cut between characters.
    const std::string kept = name.substr(0, name.find(".tarvelo-"));
    EXPECT_EQ(c.name.rfind(kept, 0), 0u) << name;
    const bool cutBetweenCharacters =
        kept.size() == c.name.size() || (static_cast<unsigned char>(c.name[kept.size()]) & 0xC0) != 0x80;
    EXPECT_TRUE(cutBetweenCharacters) << name;
    EXPECT_NE(TemporaryNameBeside(folder + c.name), temporary);
  }
}

// Names up to the file system's limit can be written: the temporary name beside them
// must not pass it.
TEST(WriteFileReplacing, NamesUpToTheLimit) {
  TempFolder folder;
  for (size_t length : {size_t{244}, size_t{255}}) {
    const std::string path = folder.Path(std::string(length - 4, 'n') + ".xml");
    EXPECT_TRUE(WriteFileReplacing(path, "first")) << length;
    EXPECT_TRUE(WriteFileReplacing(path, "second")) << length;
    EXPECT_EQ(ReadBytes(path), "second") << length;
  }
  EXPECT_EQ(NamesIn(folder).size(), 2u);
}

// A failed write says why in the system's words; the probe asks the same question of a
// folder before any work and leaves nothing behind.
TEST(WriteFileReplacingOrWhy, SaysWhyAndTheProbeLeavesNothing) {
  TempFolder folder;
  const std::string plainFile = folder.Write("plain", "x");
  for (const std::string& target : {folder.Path("missing/list.xml"), plainFile + "/list.xml"}) {
    const std::optional<FileWriteError> written = WriteFileReplacingOrWhy(target, "bytes");
    ASSERT_TRUE(written.has_value()) << target;
    EXPECT_NE(SystemErrorText(written->systemError), "") << target;
    const std::optional<FileWriteError> probed = ProbeWriteBeside(target);
    ASSERT_TRUE(probed.has_value()) << target;
    EXPECT_EQ(probed->systemError, written->systemError) << target;
  }
#ifndef _WIN32
  EXPECT_EQ(SystemErrorText(WriteFileReplacingOrWhy(folder.Path("missing/list.xml"), "")->systemError),
            "No such file or directory");
#endif
  EXPECT_FALSE(ProbeWriteBeside(folder.Path("list.xml")).has_value());
  EXPECT_EQ(NamesIn(folder), std::set<std::string>{"plain"});
}

TEST(WriteFilesReplacing, AllNewFilesTakeTheirPlacesOrNone) {
  const struct {
    const char* what;
    bool oldFiles;         // both places hold a file before
    const char* blocked;   // a folder in this place, or null
    bool written;
  } cases[] = {
      {"new places", false, nullptr, true},
      {"old files", true, nullptr, true},
      {"a folder in the second place", true, "b.pub", false},
      {"a folder in the first place", true, "a.key", false},
      {"a folder in the second, nothing in the first", false, "b.pub", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string first = folder.Path("a.key"), second = folder.Path("b.pub");
    if (c.oldFiles) {
      folder.Write("a.key", "old a");
      folder.Write("b.pub", "old b");
    }
    if (c.blocked) {
      std::filesystem::remove(testing::PathFromUtf8(folder.Path(c.blocked)));
      folder.MakeFolder(c.blocked);
    }
    const std::set<std::string> before = NamesIn(folder);
    const FileToWrite files[] = {{first, "new a", FileReaders::OwnerOnly}, {second, "new b"}};

    EXPECT_EQ(WriteFilesReplacing(files), c.written);
    if (c.written) {
      EXPECT_EQ(ReadBytes(first), "new a");
      EXPECT_EQ(ReadBytes(second), "new b");
      EXPECT_EQ(NamesIn(folder), (std::set<std::string>{"a.key", "b.pub"}));
    } else {
      EXPECT_EQ(NamesIn(folder), before);
      for (const auto& [path, old] : {std::pair{first, "old a"}, std::pair{second, "old b"}}) {
        if (!std::filesystem::is_directory(testing::PathFromUtf8(path)) && c.oldFiles) {
          EXPECT_EQ(ReadBytes(path), old);
        }
      }
    }
  }
}

#ifndef _WIN32
TEST(WriteFilesReplacing, KeepsEachFilesReaders) {
  TempFolder folder;
  const std::string shared = folder.Write("shared.txt", "old");
  std::filesystem::permissions(shared, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
  const std::string secret = folder.Path("secret.key");
  const FileToWrite files[] = {{shared, "new"}, {secret, "key", FileReaders::OwnerOnly}};
  ASSERT_TRUE(WriteFilesReplacing(files));
  using std::filesystem::perms;
  EXPECT_EQ(std::filesystem::status(shared).permissions() & perms::all,
            perms::owner_read | perms::owner_write | perms::group_read);
  EXPECT_EQ(std::filesystem::status(secret).permissions() & perms::all, perms::owner_read | perms::owner_write);
}
#endif

}  // namespace
}  // namespace tarvelo
