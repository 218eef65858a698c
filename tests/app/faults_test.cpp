// Faults while the tool works: saves that cannot complete, files that change under the
// scan, link loops, long paths and names with every character the file system takes.
// Whatever happens, the old list file is never lost and every file gets its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/mount.h>
#include <unistd.h>
#endif

#include "common/file_system.h"
#include "common/text.h"
#include "listfile/json_list.h"
#include "app/open_list_command.h"
#include "app/save_list_command.h"
#include "listfile/xml_list.h"
#include "digest/feature_digest.h"
#include "digest/parallel_digest.h"
#include "app/processing/processing_run.h"
#include "tests/fake_ui_port.h"
#include "tests/test_files.h"
#include "tests/unsaved_edit.h"

namespace tarvelo {
namespace {

namespace fs = std::filesystem;
using testing::FakeUiPort;
using testing::TempFolder;

constexpr char kDigestOfAbc[] = "EC0405C5AEF93E771CD80E0DB180B88B";

#ifdef __linux__
EntryList RowsOfSize(int count) {
  EntryList entries;
  for (int i = 0; i < count; ++i) {
    entries.AppendEntry({"folder\\file" + std::to_string(i) + ".dat", "0CA708F81B0461462011B9D39E1D4837", i, ""});
  }
  return entries;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(testing::PathFromUtf8(folder))) {
    names.push_back(testing::PathToUtf8(entry.path().filename()));
  }
  return names;
}

// Saves a list over an existing list file that the file system will not let be
// replaced, for each format, and checks the failure message and the old bytes.
void ExpectSaveFailsKeepingTheOldFile(const std::string& folder, const std::map<std::string, std::string>& oldFiles,
                                      const std::function<void()>& breakFolder) {
  breakFolder();
  for (const auto& [name, oldBytes] : oldFiles) {
    const std::string path = folder + kPathSeparator + name;
    AppState state;
    state.entries = RowsOfSize(2000);
    testing::MakeUnsavedEdit(state);
    state.CurrentListPath = path;
    FakeUiPort port;
    SaveListCommand(state, port);
    ASSERT_EQ(port.messages.size(), 1u) << name;
    EXPECT_EQ(port.messages[0].text, "保存失败！\r\n" + path) << name;
    EXPECT_EQ(port.messages[0].icon, MessageIcon::Error) << name;
    EXPECT_TRUE(state.ListModified()) << name;
    EXPECT_EQ(state.entries.RowCount(), 2000) << name;
    EXPECT_EQ(testing::ReadBytes(path), oldBytes) << name;
  }
}

std::map<std::string, std::string> WriteOldLists(const TempFolder& temp, const std::string& folderName) {
  std::map<std::string, std::string> files;
  EntryList old = RowsOfSize(1);
  files["list.xml"] = *FormatXmlList(old);
  files["list.json"] = *FormatJsonList(old);
  files["list.csv"] = "\"folder\\file0.dat\",\"0CA708F81B0461462011B9D39E1D4837\",\"0\"\r\n";
  for (const auto& [name, bytes] : files) temp.Write(folderName + "/" + name, bytes);
  return files;
}

// A small tmpfs mounted over a test folder; root with mount rights only.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::string folder) : folder_(std::move(folder)) {
    if (mount("tarvelo-test", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  bool MakeReadOnly() {
    return mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
  }

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string error_;
};

TEST(SaveFaults, FullDiskReportsFailureAndKeepsTheOldFile) {
  TempFolder temp;
  const std::string folder = temp.MakeFolder("small");
  SmallFileSystem disk(folder);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.error();
  const auto oldFiles = WriteOldLists(temp, "small");
  ExpectSaveFailsKeepingTheOldFile(folder, oldFiles, [&] {
    // Fill what is left; each list of 2000 rows needs far more than a page.
    std::ofstream filler(testing::PathFromUtf8(folder + "/filler"), std::ios::binary);
    std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  });
  // No temporary file is left behind.
  std::vector<std::string> names = FolderNames(folder);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{"filler", "list.csv", "list.json", "list.xml"}));
}

TEST(SaveFaults, ReadOnlyFolderReportsFailureAndKeepsTheOldFile) {
  TempFolder temp;
  const std::string folder = temp.MakeFolder("locked");
  if (geteuid() != 0) {
    const auto oldFiles = WriteOldLists(temp, "locked");
    ExpectSaveFailsKeepingTheOldFile(folder, oldFiles, [&] {
      fs::permissions(testing::PathFromUtf8(folder), fs::perms::owner_read | fs::perms::owner_exec);
    });
    return;
  }
  // Root ignores folder permissions, but not a file system mounted read-only.
  SmallFileSystem disk(folder);
  if (!disk.mounted()) GTEST_SKIP() << "running as root, which ignores folder permissions, and cannot mount: " << disk.error();
  const auto oldFiles = WriteOldLists(temp, "locked");
  bool readOnly = false;
  ExpectSaveFailsKeepingTheOldFile(folder, oldFiles, [&] { readOnly = disk.MakeReadOnly(); });
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(FolderNames(folder).size(), 3u);
}
#endif

class ScanFaultsTest : public ::testing::Test {
 protected:
  void Process(const std::string& folder, int jobs = DefaultDigestJobs()) {
    ProcessSources(state, port, {folder}, GetParentFolder(folder, kPathSeparator), jobs);
  }

  const FileEntry* RowNamed(const std::string& name) const {
    for (const FileEntry& row : state.entries.Rows()) {
      if (row.FileName == name) return &row;
    }
    return nullptr;
  }

  TempFolder temp;
  AppState state;
  FakeUiPort port;
};

TEST_F(ScanFaultsTest, AFileThatGrowsDuringItsDigestIsDigestedAsItEnds) {
  const std::string path = temp.WriteRepeated("pub/grow.bin", 'g', 1572864);  // one and a half blocks
  temp.Write("pub/next.txt", "abc");
  std::atomic<bool> grown = false;  // the digest's threads read other files meanwhile
  // Grows it while its first block is read, before its length is asked again.
  testing::ScopedReadFault grow([&](const std::string& readPath, int64_t offset) {
    if (readPath == path && offset == 0 && !grown) {
      std::ofstream(testing::PathFromUtf8(path), std::ios::binary | std::ios::app) << std::string(1048576, 'h');
      grown = true;
    }
    return false;
  });
  Process(temp.Path("pub"));
  ASSERT_TRUE(grown);
  ASSERT_EQ(state.entries.RowCount(), 2);
  const FileEntry& row = state.entries.Rows()[0];
  EXPECT_EQ(row.Size, 1572864 + 1048576);
  // Every byte read, the grown ones too: blocks of 1 MiB 'g', 512 KiB 'g' + 512 KiB 'h', 512 KiB 'h'.
  EXPECT_EQ(row.MD5, "DF8C1D307CC4247795C6C46DDE3D099A");
  EXPECT_EQ(state.entries.Rows()[1].MD5, kDigestOfAbc);
}

// The walk has listed every file when a.txt is read; b.txt and the folder sub vanish
// then. With one worker the files are opened in walk order, so after a.txt.
TEST_F(ScanFaultsTest, AFileOrFolderThatVanishesDuringTheRunLosesNothingElse) {
  const std::string first = temp.Write("pub/a.txt", "abc");
  const std::string doomedFile = temp.Write("pub/b.txt", "gone before its digest");
  temp.Write("pub/sub/c.txt", "gone with its folder");
  temp.Write("pub/zz/d.txt", "abc");
  testing::ScopedReadFault vanish([&](const std::string& path, int64_t) {
    if (path == first) {
      std::error_code error;
      fs::remove(testing::PathFromUtf8(doomedFile), error);
      fs::remove_all(testing::PathFromUtf8(temp.Path("pub/sub")), error);
    }
    return false;
  });
  Process(temp.Path("pub"), /*jobs=*/1);
  ASSERT_FALSE(fs::exists(testing::PathFromUtf8(temp.Path("pub/sub"))));
  std::vector<std::string> names;
  for (const FileEntry& row : state.entries.Rows()) names.push_back(row.FileName);
  ASSERT_EQ(names, (std::vector<std::string>{"pub\\a.txt", "pub\\b.txt", "pub\\sub\\c.txt", "pub\\zz\\d.txt"}));
  EXPECT_EQ(state.entries.Rows()[0].MD5, kDigestOfAbc);
  for (size_t gone : {1, 2}) {
    EXPECT_EQ(state.entries.Rows()[gone].MD5, "") << gone;
    EXPECT_EQ(state.entries.Rows()[gone].Size, 0) << gone;
    EXPECT_EQ(state.entries.Rows()[gone].SizeText, "0 B") << gone;
  }
  EXPECT_EQ(state.entries.Rows()[3].MD5, kDigestOfAbc);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "有2个文件无法读取，列表中它们的MD5为空、大小为0：\r\npub\\b.txt\r\npub\\sub\\c.txt");
}

#ifndef _WIN32
TEST_F(ScanFaultsTest, FolderLinkLoopsAreWalkedOnce) {
  temp.Write("pub/a.txt", "abc");
  temp.Write("pub/one/b.txt", "abc");
  temp.Write("pub/two/c.txt", "abc");
  const fs::path pub = temp.path() / "pub";
  fs::create_directory_symlink(pub, pub / "one" / "up");         // back to an ancestor
  fs::create_directory_symlink(pub / "two", pub / "one" / "x");  // one -> two -> one
  fs::create_directory_symlink(pub / "one", pub / "two" / "y");
  fs::create_directory_symlink(pub / "self", pub / "self");      // a link to itself
  Process(temp.Path("pub"));
  std::vector<std::string> names;
  for (const FileEntry& row : state.entries.Rows()) names.push_back(row.FileName);
  EXPECT_EQ(names, (std::vector<std::string>{"pub\\a.txt", "pub\\self", "pub\\one\\b.txt", "pub\\one\\x\\c.txt",
                                             "pub\\two\\c.txt", "pub\\two\\y\\b.txt"}));
  // The link to itself leads nowhere: a file that cannot be opened, with its empty row.
  ASSERT_NE(RowNamed("pub\\self"), nullptr);
  EXPECT_EQ(RowNamed("pub\\self")->MD5, "");
  EXPECT_EQ(RowNamed("pub\\self")->Size, 0);
}
#endif

// A path of about 300 characters, scanned, saved, read back and digested again by its path.
TEST_F(ScanFaultsTest, PathsLongerThan260CharactersAreScannedAndVerified) {
  std::string relative = "pub";
  while (relative.size() < 300) relative += "/folder_" + std::string(40, 'l');
  const std::string path = temp.Write(relative + "/deep file.txt", "abc");
  ASSERT_GT(path.size(), 300u);
  Process(temp.Path("pub"));
  ASSERT_EQ(state.entries.RowCount(), 1);
  const FileEntry& row = state.entries.Rows()[0];
  std::string expectedName = relative + "/deep file.txt";
  std::replace(expectedName.begin(), expectedName.end(), '/', '\\');
  EXPECT_EQ(row.FileName, expectedName);
  EXPECT_EQ(row.MD5, kDigestOfAbc);
  EXPECT_EQ(row.Size, 3);

  // Saved into the deep folder and opened from there, the row comes back whole.
  const std::string listPath = GetParentFolder(path, kPathSeparator) + "list.xml";
  state.CurrentListPath = listPath;
  SaveListCommand(state, port);
  ASSERT_FALSE(port.messages.empty());
  EXPECT_EQ(port.messages.back().text, "保存成功！\r\n" + listPath);
  AppState reopened;
  LoadListFile(reopened, port, listPath);
  ASSERT_EQ(reopened.entries.RowCount(), 1);
  EXPECT_EQ(reopened.entries.Rows()[0].FileName, expectedName);
  int64_t size = 0;
  EXPECT_EQ(ComputeFeatureDigest(path, kListBlockSize, &size), reopened.entries.Rows()[0].MD5);
  EXPECT_EQ(size, 3);
}

// One file per character the file system allows in a name, plus some beyond the BMP,
// through a scan, a save and an open in XML and JSON.
TEST_F(ScanFaultsTest, NamesWithEveryCharacterTheFileSystemAllows) {
  std::vector<std::string> characters;
  for (int c = 1; c < 0x80; ++c) {
#ifdef _WIN32
    if (c < 0x20 || std::strchr("<>:\"/\\|?*", c) != nullptr) continue;
#else
    if (c == '/') continue;
#endif
    characters.push_back(std::string(1, static_cast<char>(c)));
  }
  for (const char* wide : {"中", "é", "€", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD", "\xE2\x80\xAE", "\xEF\xBB\xBF"}) {
    characters.push_back(wide);
  }
  // Inside the name, where Windows also takes a space or a dot; the number keeps names
  // apart on file systems that ignore case.
  fs::create_directories(temp.path() / "pub");
  std::set<std::string> expected;
  for (size_t i = 0; i < characters.size(); ++i) {
    const std::string name = std::to_string(i) + "_" + characters[i] + "_";
    std::ofstream file(temp.path() / "pub" / testing::PathFromUtf8(name), std::ios::binary);
    ASSERT_TRUE(file.is_open()) << name;
    expected.insert("pub\\" + name);
  }
  Process(temp.Path("pub"));
  std::set<std::string> scanned;
  for (const FileEntry& row : state.entries.Rows()) {
    scanned.insert(row.FileName);
    EXPECT_EQ(row.MD5, "D41D8CD98F00B204E9800998ECF8427E") << row.FileName;
  }
  EXPECT_EQ(scanned, expected);

  for (const char* listName : {"names.xml", "names.json"}) {
    const std::string listPath = temp.Path(listName);
    state.CurrentListPath = listPath;
    SaveListCommand(state, port);
    AppState reopened;
    LoadListFile(reopened, port, listPath);
    ASSERT_EQ(reopened.entries.RowCount(), state.entries.RowCount()) << listName;
    for (int i = 0; i < state.entries.RowCount(); ++i) {
      EXPECT_EQ(reopened.entries.Rows()[static_cast<size_t>(i)].FileName,
                state.entries.Rows()[static_cast<size_t>(i)].FileName)
          << listName;
    }
  }
}

}  // namespace
}  // namespace tarvelo
