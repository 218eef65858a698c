#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#ifdef __linux__
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include "cli/cli.h"
#include "common/file_system.h"
#include "common/text.h"
#include "tests/cli_run.h"
#include "tests/ordinary_user.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::ReadBytes;
using testing::RunTool;

// Feature digests of the fixture's files computed elsewhere (Python's hashlib), not by
// the engine verify itself uses: "alpha", "bravo", and 1 MiB + 5 bytes of 'c' (two blocks).
constexpr char kDigestA[] = "9A16F5A5DF99FB8BAAB9E1981D9104DE";
constexpr char kDigestB[] = "03B2F930D94F24E86DBD39411D443B85";
constexpr char kDigestC[] = "5333B7339C37650F5FA784FC18950905";

// A release folder, its list (kept outside it), and a client copy to check.
class CliVerifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"release", "client"}) {
      std::string base = std::string(folder) + "/";
      temp.Write(base + "a.txt", "alpha");
      temp.Write(base + "sub/b.txt", "bravo");
      temp.WriteRepeated(base + "sub/c.bin", 'c', 1048576 + 5);
    }
    list = temp.Path("release.json");
    ASSERT_EQ(RunTool({"scan", temp.Path("release"), "--root", temp.Path("release"), "-o", list}).status, 0);
    // The list verify checks against holds the right digests, not merely its own.
    const std::string listText = testing::ReadBytes(list);
    for (const char* digest : {kDigestA, kDigestB, kDigestC}) {
      ASSERT_NE(listText.find(digest), std::string::npos) << digest;
    }
    client = temp.Path("client");
  }

  testing::TempFolder temp;
  std::string list;
  std::string client;
};

TEST_F(CliVerifyTest, AnIdenticalFolderPasses) {
  for (const char* jobs : {"1", "3"}) {
    CliRun run = RunTool({"verify", list, "--root", client, "--extra", "--jobs", jobs});
    EXPECT_EQ(run.status, cli::kExitOk);
    EXPECT_EQ(run.out, "summary: 3 ok, 0 changed, 0 missing, "
                       "0 unreadable, 0 duplicate, 0 unsafe, 0 excluded, 0 extra, 0 unreadable folders\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(CliVerifyTest, ReportsEachKindOfDifference) {
  temp.Write("client/a.txt", "alpha!");
  std::filesystem::remove(testing::PathFromUtf8(temp.Path("client/sub/b.txt")));
  temp.Write("client/sub/new.txt", "new");

  CliRun run = RunTool({"verify", list, "--root", client});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.out, "changed a.txt\nmissing sub\\b.txt\nsummary: 1 ok, 1 changed, 1 missing, "
                     "0 unreadable, 0 duplicate, 0 unsafe, 0 excluded, 0 extra, 0 unreadable folders\n");

  run = RunTool({"verify", list, "--root", client, "--extra"});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.out, "changed a.txt\nmissing sub\\b.txt\nextra sub\\new.txt\n"
                     "summary: 1 ok, 1 changed, 1 missing, "
                     "0 unreadable, 0 duplicate, 0 unsafe, 0 excluded, 1 extra, 0 unreadable folders\n");

  // Excluded names are neither checked nor counted as extra.
  run = RunTool({"verify", list, "--root", client, "--extra", "--exclude", "SUB\\*", "--exclude", "a.*"});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.out, "summary: 0 ok, 0 changed, 0 missing, "
                     "0 unreadable, 0 duplicate, 0 unsafe, 3 excluded, 0 extra, 0 unreadable folders\n");
}

TEST_F(CliVerifyTest, AnExtraFileFailsOnlyWhenExtrasAreAskedFor) {
  temp.Write("client/sub/deeper/x.tmp", "x");
  EXPECT_EQ(RunTool({"verify", list, "--root", client}).status, cli::kExitOk);
  CliRun run = RunTool({"verify", list, "--root", client, "--extra"});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.out, "extra sub\\deeper\\x.tmp\nsummary: 3 ok, 0 changed, 0 missing, "
                     "0 unreadable, 0 duplicate, 0 unsafe, 0 excluded, 1 extra, 0 unreadable folders\n");
}

TEST_F(CliVerifyTest, ComparesSizeAsWellAsDigestAndChecksTheFirstRowOfAName) {
  // a.txt's digest in lower case with the right size passes; the second row of the
  // same name is a duplicate, not checked; c.bin has the right digest but a wrong size.
  const std::string lowerA = "9a16f5a5df99fb8baab9e1981d9104de";
  const std::string digestC = kDigestC;
  std::string handMade = temp.Write("hand.json", "{\"data\":["
      "{\"file_name\":\"a.txt\",\"md5\":\"" + lowerA + "\",\"size\":\"5\"},"
      "{\"file_name\":\"A.TXT\",\"md5\":\"00000000000000000000000000000000\",\"size\":\"5\"},"
      "{\"file_name\":\"sub\\\\c.bin\",\"md5\":\"" + digestC + "\",\"size\":\"1048580\"}]}");
  CliRun run = RunTool({"verify", handMade, "--root", client});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.out, "duplicate A.TXT\nchanged sub\\c.bin\nsummary: 1 ok, 1 changed, 0 missing, "
                     "0 unreadable, 1 duplicate, 0 unsafe, 0 excluded, 0 extra, 0 unreadable folders\n");
}

TEST_F(CliVerifyTest, UnreadableListsAndUsageErrorsExitWithTwo) {
  std::string broken = temp.Write("broken.xml", "<UpdateList><Param");
  CliRun run = RunTool({"verify", broken, "--root", client});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "tarvelo-cli verify: " + broken + " is not a list: not well-formed XML, or not in GBK\n");
  EXPECT_EQ(run.out, "");

  const std::vector<std::string> cases[] = {
      {"verify"},
      {"verify", list},
      {"verify", list, "--root"},
      {"verify", list, list, "--root", client},
      {"verify", list, "--root", client, "--jobs", "0"},
      {"verify", list, "--root", client, "--bogus"},
      {"verify", list, "--root", temp.Path("no-such-folder")},
  };
  for (const auto& args : cases) {
    run = RunTool(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
  }
}

#ifdef __linux__
// Watches files for being opened, by anyone: the proof that a command left them alone.
class OpenWatch {
 public:
  OpenWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  bool Watch(const std::string& path) { return fd_ >= 0 && inotify_add_watch(fd_, path.c_str(), IN_OPEN) >= 0; }
  int OpensSeen() {
    alignas(inotify_event) char buffer[4096];
    int opens = 0;
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + got;) {
        auto* event = reinterpret_cast<inotify_event*>(at);
        if (event->mask & IN_OPEN) ++opens;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return opens;
  }

 private:
  int fd_;
};

// Each unsafe row names a pipe, where the name would lead if it were joined to the
// root: no pipe is opened, every unsafe row is reported, and verify exits with 2.
TEST_F(CliVerifyTest, UnsafeNamesAreNeverOpened) {
  const std::string root = temp.MakeFolder("hostile-root");
  const std::string digestA = kDigestA;
  temp.Write("hostile-root/a.txt", "alpha");
  const struct {
    const char* name;  // as the list holds it
    const char* lands;  // where joining it to the root leads here
  } rows[] = {
      {"..\\outside", "outside"},
      {"\\abs", "hostile-root/abs"},
      {"C:\\drive", "hostile-root/C:/drive"},
      {"NUL", "hostile-root/NUL"},
      {"sub\\con.txt", "hostile-root/sub/con.txt"},
      {"Com1", "hostile-root/Com1"},
      {"a.txt:stream", "hostile-root/a.txt:stream"},
  };
  std::string json = "{\"data\":[{\"file_name\":\"a.txt\",\"md5\":\"" + digestA + "\",\"size\":\"5\"}";
  std::string expected;
  OpenWatch watch;
  temp.MakeFolder("hostile-root/sub");
  temp.MakeFolder("hostile-root/C:");
  for (const auto& row : rows) {
    const std::string pipe = temp.MakeFifo(row.lands);
    ASSERT_NE(pipe, "") << row.lands;
    ASSERT_TRUE(watch.Watch(pipe)) << row.lands;
    std::string escaped;
    for (char c : std::string(row.name)) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    json += ",{\"file_name\":\"" + escaped + "\",\"md5\":\"" + digestA + "\",\"size\":\"5\"}";
    expected += std::string("unsafe ") + row.name + "\n";
  }
  json += "]}";
  const std::string hostileList = temp.Write("hostile.json", json);

  CliRun run = testing::RunToolInChild({"verify", hostileList, "--root", root, "--jobs", "2"});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.out, expected + "summary: 1 ok, 0 changed, 0 missing, "
                                "0 unreadable, 0 duplicate, 7 unsafe, 0 excluded, 0 extra, 0 unreadable folders\n");
  EXPECT_EQ(watch.OpensSeen(), 0);

  // The watch does see an open when there is one.
  const std::string control = temp.MakeFifo("control");
  ASSERT_TRUE(watch.Watch(control));
  int fd = open(control.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(watch.OpensSeen(), 1);
}

// A special file where a row's file should be is unreadable, and verify goes on.
TEST_F(CliVerifyTest, APipeOrDeviceInPlaceOfAFileIsUnreadable) {
  std::filesystem::remove(testing::PathFromUtf8(temp.Path("client/a.txt")));
  ASSERT_NE(temp.MakeFifo("client/a.txt"), "");
  std::filesystem::remove(testing::PathFromUtf8(temp.Path("client/sub/b.txt")));
  ASSERT_NE(temp.MakeLink("client/sub/b.txt", "/dev/zero"), "");
  CliRun run = testing::RunToolInChild({"verify", list, "--root", client});
  EXPECT_EQ(run.status, cli::kExitFailure) << run.err;
  EXPECT_EQ(run.out, "unreadable a.txt\nunreadable sub\\b.txt\nsummary: 1 ok, 0 changed, 0 missing, "
                     "2 unreadable, 0 duplicate, 0 unsafe, 0 excluded, 0 extra, 0 unreadable folders\n");
}

// Rows under a folder that cannot be listed may well be there: they are unreadable,
// not missing, and the folder is named, also when no row lies in it, since what it
// holds can be neither checked nor called extra. Root reads any folder, so verify
// runs as an ordinary user.
TEST_F(CliVerifyTest, AFolderThatCannotBeListedIsUnreadableAndSoAreItsRows) {
  temp.Write("client/shut/x.tmp", "x");
  testing::LockedFolder sub(temp.Path("client/sub"));
  testing::LockedFolder shut(temp.Path("client/shut"));
  ASSERT_TRUE(sub.locked() && shut.locked());
  // The list is written for its owner alone.
  const std::string shared = temp.Write("shared.json", ReadBytes(list));
  testing::ScopedOrdinaryUser user(shared);
  if (!user.failure().empty()) GTEST_SKIP() << user.failure();

  CliRun run = RunTool({"verify", shared, "--root", client, "--extra"});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.out,
            "unreadable sub\\b.txt\nunreadable sub\\c.bin\nunreadable shut\\\nunreadable sub\\\n"
            "summary: 1 ok, 0 changed, 0 missing, "
            "2 unreadable, 0 duplicate, 0 unsafe, 0 excluded, 0 extra, 2 unreadable folders\n");
}

// The root itself, which has no relative name, is named by its path, as in a list.
TEST_F(CliVerifyTest, ARootThatCannotBeListedMakesEveryAbsentRowUnreadable) {
  const std::string shared = temp.Write("shared.json", ReadBytes(list));
  testing::LockedFolder root(client);
  ASSERT_TRUE(root.locked());
  testing::ScopedOrdinaryUser user(shared);
  if (!user.failure().empty()) GTEST_SKIP() << user.failure();

  std::string named = client;
  std::replace(named.begin(), named.end(), '/', '\\');
  CliRun run = RunTool({"verify", shared, "--root", client, "--extra"});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.out, "unreadable a.txt\nunreadable sub\\b.txt\nunreadable sub\\c.bin\nunreadable " + named +
                         "\\\nsummary: 0 ok, 0 changed, 0 missing, "
                         "3 unreadable, 0 duplicate, 0 unsafe, 0 excluded, 0 extra, 1 unreadable folders\n");
}
#endif

// The list and the cache are the command's own files, never the folder's content, also
// when they lie inside it and the cache is there from an earlier run.
TEST_F(CliVerifyTest, ItsOwnListAndCacheAreNeverExtra) {
  const std::string inside = temp.Write("client/list.json", ReadBytes(list));
  const std::string cache = temp.Path("client/.cache");
  for (int pass = 0; pass < 2; ++pass) {
    CliRun run = RunTool({"verify", inside, "--root", client, "--extra", "--cache", cache});
    EXPECT_EQ(run.status, cli::kExitOk) << "pass " << pass;
    EXPECT_EQ(run.out,
              "summary: 3 ok, 0 changed, 0 missing, "
              "0 unreadable, 0 duplicate, 0 unsafe, 0 excluded, 0 extra, 0 unreadable folders\n") << "pass " << pass;
  }
  EXPECT_TRUE(PathExists(cache));
}

// Every row lands in one count, so the counts add up to the rows of the list.
TEST_F(CliVerifyTest, TheSummaryAccountsForEveryRow) {
  const std::string digestA = kDigestA;
  std::string json = "{\"data\":[";
  const char* names[] = {"a.txt", "A.txt", "..\\x", "sub\\b.txt", "sub\\c.bin", "gone.txt", "a.TXT"};
  for (const char* name : names) {
    std::string escaped;
    for (char c : std::string(name)) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    json += std::string(json.back() == '[' ? "" : ",") + "{\"file_name\":\"" + escaped + "\",\"md5\":\"" + digestA +
            "\",\"size\":\"5\"}";
  }
  const std::string list7 = temp.Write("seven.json", json + "]}");
  CliRun run = RunTool({"verify", list7, "--root", client, "--exclude", "sub\\b*"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out,
            "duplicate A.txt\nunsafe ..\\x\nchanged sub\\c.bin\nmissing gone.txt\nduplicate a.TXT\n"
            "summary: 1 ok, 1 changed, 1 missing, "
            "0 unreadable, 2 duplicate, 1 unsafe, 1 excluded, 0 extra, 0 unreadable folders\n");
}

struct ListRow {
  std::string name;
  std::string digest;
  std::string size;
};

std::string JsonList(const std::vector<ListRow>& rows) {
  std::string json = "{\"data\":[";
  for (const ListRow& row : rows) {
    std::string escaped;
    for (char c : row.name) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    json += std::string(json.back() == '[' ? "" : ",") + "{\"file_name\":\"" + escaped + "\",\"md5\":\"" +
            row.digest + "\",\"size\":\"" + row.size + "\"}";
  }
  return json + "]}";
}

// Rows are compared as a Windows client's file system compares names: letter case
// folds beyond A-Z and '/' is '\'. Each second row of a pair names the file of the
// first there, and a '/' row names the file the walk calls by its '\' name.
TEST_F(CliVerifyTest, NamesAreComparedAsAWindowsClientComparesThem) {
  temp.Write("client/bin/\xD0\xA4.dll", "delta");  // Ф
  temp.Write("client/\xCE\xA3.dat", "sigma");      // Σ
  // Computed elsewhere, as above: "delta" and "sigma".
  const std::string digestDelta = "135F894DB029AE4F1488AA094E02925B";
  const std::string digestSigma = "F758F105390686E2C21C1E0C7FE7ADE5";
  const std::string wrong(32, '0');
  const std::string folded = temp.Write(
      "folded.json", JsonList({
                         {"a.txt", kDigestA, "5"},
                         {"sub/c.bin", kDigestC, "1048581"},
                         {"sub\\b.txt", kDigestB, "5"},
                         {"sub/b.txt", wrong, "5"},
                         {"bin\\\xD0\xA4.dll", digestDelta, "5"},
                         {"bin\\\xD1\x84.dll", wrong, "5"},  // ф
                         {"\xCE\xA3.dat", digestSigma, "5"},
                         {"\xCF\x83.dat", wrong, "5"},  // σ
                     }));
  CliRun run = RunTool({"verify", folded, "--root", client, "--extra"});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.out,
            "duplicate sub/b.txt\nduplicate bin\\\xD1\x84.dll\nduplicate \xCF\x83.dat\n"
            "summary: 5 ok, 0 changed, 0 missing, "
            "0 unreadable, 3 duplicate, 0 unsafe, 0 excluded, 0 extra, 0 unreadable folders\n");
}

// A file renamed in letter case only (elf.h to ELF.H, or a folder) is the row's file
// on a Windows client, so verify finds it there on every platform: the row is compared
// as usual and a note names the file it was compared with. A row whose file is not
// there in any letter case stays missing.
TEST_F(CliVerifyTest, ARowFindsItsFileInOtherLetterCaseAsAWindowsClientDoes) {
  auto Summary = [](int ok, int changed, int missing, int extra) {
    return "summary: " + std::to_string(ok) + " ok, " + std::to_string(changed) + " changed, " +
           std::to_string(missing) + " missing, 0 unreadable, 0 duplicate, 0 unsafe, 0 excluded, " +
           std::to_string(extra) + " extra, 0 unreadable folders\n";
  };
  const struct {
    const char* file;
    const char* content;
    const char* row;
    int status;
    std::string out;
  } cases[] = {
      {"include/elf.h", "alpha", "include\\ELF.H", 0,
       "case include\\ELF.H -> include\\elf.h\n" + Summary(1, 0, 0, 0)},
      {"include/ELF.H", "alpha", "include\\elf.h", 0,
       "case include\\elf.h -> include\\ELF.H\n" + Summary(1, 0, 0, 0)},
      {"Include/Elf.h", "alpha", "INCLUDE/elf.H", 0,
       "case INCLUDE/elf.H -> Include\\Elf.h\n" + Summary(1, 0, 0, 0)},
      {"bin/\xD1\x84.dll", "alpha", "BIN\\\xD0\xA4.DLL", 0,  // ф, Ф
       "case BIN\\\xD0\xA4.DLL -> bin\\\xD1\x84.dll\n" + Summary(1, 0, 0, 0)},
      {"include/elf.h", "alpha!", "include\\ELF.H", 1,
       "case include\\ELF.H -> include\\elf.h\nchanged include\\ELF.H\n" + Summary(0, 1, 0, 0)},
      {"include/elf.h", "alpha", "include/elf.h", 0, Summary(1, 0, 0, 0)},
      // ß has no simple upper case: SS is another name.
      {"stra\xC3\x9F" "e.h", "alpha", "STRASSE.H", 1,
       "missing STRASSE.H\nextra stra\xC3\x9F" "e.h\n" + Summary(0, 0, 1, 1)},
  };
  int number = 0;
  for (const auto& c : cases) {
    const std::string folder = "renamed" + std::to_string(++number);
    temp.Write(folder + "/" + c.file, c.content);
    const std::string rows = temp.Write(folder + ".json", JsonList({{c.row, kDigestA, "5"}}));
    CliRun run = RunTool({"verify", rows, "--root", temp.Path(folder), "--extra"});
    EXPECT_EQ(run.out, c.out) << c.row;
    EXPECT_EQ(run.status, c.status) << c.row;
  }
}

}  // namespace
}  // namespace tarvelo
