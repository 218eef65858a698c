// The state folder as someone who can write the install folder would prepare it for an
// updater that runs with more rights: links planted where the updater works, a journal
// and an applied list that name files outside, a partial download that is another file,
// and work folders an earlier run could not remove. Whatever is planted, nothing outside
// the folder changes, the folder's files stay as they were, and the run says why.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "cli/cli.h"
#include "digest/feature_digest.h"
#include "model/file_entry.h"
#include "tests/cli_run.h"
#include "tests/cli_update_releases.h"
#include "tests/test_files.h"
#include "tests/tree_snapshot.h"
#include "update/http_download.h"
#include "update/staging.h"

namespace tarvelo {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::ReadBytes;
using testing::RunTool;
using testing::SnapshotTree;

constexpr std::string_view kUntrusted = "is a link or not what the updater made";

class UpdateStateAttackTest : public testing::TwoReleases {
 protected:
  void SetUp() override {
    TwoReleases::SetUp();
    temp.Write("outside/keep.txt", "keep");
    temp.Write("outside/victim.txt", "victim");
    temp.Write("outside/deep/file.txt", "deep");
    temp.Write("outside/backup/b0", "someone's file");
    temp.Write("outside/staging/0", "someone else's file");
    outside = temp.path() / "outside";
  }

  std::string State(std::string_view name = {}) const {
    return temp.Path("client/.tarvelo" + (name.empty() ? std::string() : "/" + std::string(name)));
  }

  // Runs update with each list and expects every run refused with `said`, the folder's
  // files and everything outside unchanged.
  void ExpectRefusedAndNothingChanged(std::string_view said) {
    const testing::Tree outsideBefore = SnapshotTree(outside), clientBefore = SnapshotTree(client, ".tarvelo");
    for (const std::string& list : {oldList, newList}) {
      SCOPED_TRACE(list);
      const CliRun run = RunTool({"update", client, "--list", list});
      EXPECT_EQ(run.status, cli::kExitFailure) << run.out << run.err;
      EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
      EXPECT_EQ(SnapshotTree(outside), outsideBefore);
      EXPECT_EQ(SnapshotTree(client, ".tarvelo"), clientBefore);
    }
  }

  fs::path outside;
};

// Each planted link is refused before anything changes; once it is gone the next run
// updates as ever.
TEST_F(UpdateStateAttackTest, ALinkInTheStateFolderIsRefused) {
  struct Case {
    const char* name;  // in the state folder
    const char* target;  // in the outside folder
  };
  const Case cases[] = {
      {"backup", ""},
      {"backup-0123456789abcdef", ""},
      {"staging", ""},
      {"staging-0123456789abcdef", ""},
      {"partial", ""},
      {"leftover-0123456789abcdef", ""},
      {"backup-0123456789abcdef/b0", "victim.txt"},
      {"staging-00ff/inner", "deep"},
      {"applied-list", "victim.txt"},
      {"digests.cache", "victim.txt"},
      {"lock", "victim.txt"},
      {"journal", "victim.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string link = State(c.name);
    fs::remove(link);
    fs::create_directories(fs::path(link).parent_path());
    ASSERT_FALSE(temp.MakeLink(link.substr(temp.Path().size() + 1), (outside / c.target).string()).empty());
    ExpectRefusedAndNothingChanged(kUntrusted);
    EXPECT_TRUE(fs::is_symlink(link));  // not the updater's to remove
    if (std::string_view(c.name) == "applied-list") {
      testing::WriteBytes(link + ".real", ReadBytes(oldList));
      fs::rename(link + ".real", link);
    } else {
      fs::remove(link);
    }
    const CliRun after = RunTool({"update", client, "--list", newList});
    EXPECT_EQ(after.status, cli::kExitOk) << after.err;
    EXPECT_TRUE(Holds(newList));
    ResetClient();
  }
}

TEST_F(UpdateStateAttackTest, AStateFolderThatIsALinkIsRefused) {
  fs::rename(State(), temp.path() / "real state");
  for (const char* target : {"outside", "outside/backup"}) {
    SCOPED_TRACE(target);
    ASSERT_FALSE(temp.MakeLink("client/.tarvelo", temp.Path(target)).empty());
    ExpectRefusedAndNothingChanged(kUntrusted);
    fs::remove(State());
  }
  fs::rename(temp.path() / "real state", State());
  const CliRun after = RunTool({"update", client, "--list", newList});
  EXPECT_EQ(after.status, cli::kExitOk) << after.err;
  EXPECT_TRUE(Holds(newList));
}

// A journal is the state folder's own: one that names a file outside the folder is never
// acted on, whichever format it is written in.
TEST_F(UpdateStateAttackTest, AJournalNamingAFileOutsideIsNotRead) {
  const std::string evil = "evil bytes";
  const std::string digest = ComputeFeatureDigest(temp.Write("evil.bin", evil));
  const std::string size = std::to_string(evil.size());
  struct Case {
    const char* what;
    std::string journal;
  };
  const Case cases[] = {
      {"a removal, first format", "tarvelo update journal 1\nremove\t../outside/victim.txt\tb0\nend\n"},
      {"a removal through a folder", "tarvelo update journal 1\nremove\tsub/../../outside/victim.txt\tb0\nend\n"},
      {"a removal, the other separator", "tarvelo update journal 1\nremove\t..\\outside\\victim.txt\tb0\nend\n"},
      {"a replacement, first format",
       "tarvelo update journal 1\nreplace\t../outside/victim.txt\t0\tb0\t" + digest + "\t" + size + "\nend\n"},
      {"a replacement",
       "tarvelo update journal 2\nrun\tabc123\nreplace\t../outside/victim.txt\t0\tb0\t" + digest + "\t" + size +
           "\nend\n"},
      {"a removal", "tarvelo update journal 2\nrun\tabc123\nremove\t../outside/victim.txt\tb0\nend\n"},
      {"a staged name with a folder",
       "tarvelo update journal 2\nrun\tabc123\nreplace\ta.txt\t../../../outside/victim.txt\tb0\t" + digest + "\t" +
           size + "\nend\n"},
      {"a run name with a folder", "tarvelo update journal 2\nrun\t../../outside\nremove\tb.txt\tb0\nend\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* folder : {"staging", "staging-abc123", "backup", "backup-abc123"}) fs::create_directories(State(folder));
    testing::WriteBytes(State("staging/0"), evil);
    testing::WriteBytes(State("staging-abc123/0"), evil);
    testing::WriteBytes(State("journal"), c.journal);
    ExpectRefusedAndNothingChanged("cannot be read");
    EXPECT_EQ(ReadBytes(State("journal")), c.journal);  // left for whoever looks into it
    fs::remove(State("journal"));
    ResetClient();
  }
}

// Removals follow the list applied last, which anyone who can write the folder can
// rewrite: its names are held to the rule a published list's are.
TEST_F(UpdateStateAttackTest, AnAppliedListNamingAFileOutsideIsRefused) {
  const std::string applied = ReadBytes(State("applied-list"));
  ASSERT_NE(applied.find("\"old.txt\""), std::string::npos);
  for (const char* name : {"../outside/victim.txt", "..\\\\outside\\\\victim.txt", "sub\\\\..\\\\..\\\\outside\\\\victim.txt",
                           ".tarvelo\\\\lock"}) {
    SCOPED_TRACE(name);
    std::string edited = applied;
    edited.replace(edited.find("\"old.txt\""), 9, std::string("\"") + name + "\"");
    testing::WriteBytes(State("applied-list"), edited);
    ExpectRefusedAndNothingChanged("the list applied last names");
    EXPECT_TRUE(fs::exists(State("lock")));
  }
}

// Serves a folder's files over HTTP/1.1 on the loopback, one connection at a time,
// answering a range request with the rest of the file.
class FileServer {
 public:
  explicit FileServer(fs::path folder) : folder_(std::move(folder)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FileServer() {
    stop_ = true;
    shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  FileServer(const FileServer&) = delete;
  FileServer& operator=(const FileServer&) = delete;

  std::string Url(std::string_view name) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + std::string(name);
  }
  int port() const { return port_; }

 private:
  void Serve() {
    while (!stop_) {
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      Answer(connection);
      close(connection);
    }
  }

  void Answer(int connection) {
    std::string request;
    char chunk[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = recv(connection, chunk, sizeof chunk, 0);
      if (got <= 0) return;
      request.append(chunk, static_cast<size_t>(got));
    }
    const size_t start = request.find(' ') + 2, stop = request.find(' ', start);
    const fs::path file = folder_ / request.substr(start, stop - start);
    std::string reply;
    if (!fs::is_regular_file(file)) {
      reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else {
      const std::string bytes = ReadBytes(file.string());
      const size_t range = request.find("Range: bytes=");
      const size_t from = range == std::string::npos ? 0 : std::strtoull(request.c_str() + range + 13, nullptr, 10);
      const std::string body = from < bytes.size() ? bytes.substr(from) : std::string();
      reply = range == std::string::npos
                  ? "HTTP/1.1 200 OK\r\n"
                  : "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) + "-" +
                        std::to_string(bytes.size() - 1) + "/" + std::to_string(bytes.size()) + "\r\n";
      reply += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    for (size_t sent = 0; sent < reply.size();) {
      const ssize_t put = send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (put <= 0) return;
      sent += static_cast<size_t>(put);
    }
  }

  fs::path folder_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Whether this build has a transport at all (the i386 preset has none).
bool BuildFetchesHttp() {
  struct Nothing : HttpReceiver {
    bool Begin(int64_t) override { return false; }
    bool Take(const char*, size_t) override { return false; }
  } nothing;
  const HttpOutcome outcome = HttpGet("http://127.0.0.1:9/", 0, HttpLimits{}, nothing);
  return !(outcome.problem == HttpProblem::Unavailable && outcome.detail.empty());
}

// A partial download's name can be worked out from the list: planted there as a link or
// as a second name of an outside file, it must never be continued into that file.
TEST_F(UpdateStateAttackTest, APlantedPartialDownloadNeverWritesOutside) {
  if (!BuildFetchesHttp()) GTEST_SKIP() << "this build updates from folders only";
  FileServer server(temp.path() / "v2");
  ASSERT_NE(server.port(), 0);
  FileEntry row;
  row.FileName = "a.txt";
  row.MD5 = ComputeFeatureDigest(temp.Path("v2/a.txt"));
  row.Size = static_cast<int64_t>(fs::file_size(temp.path() / "v2/a.txt"));
  const std::string partial = State("partial/" + PartialDownloadName(row));
  // Shorter than the file, so a run would continue it.
  testing::WriteBytes((outside / "victim.txt").string(), "vic");
  for (bool hardLink : {false, true}) {
    SCOPED_TRACE(hardLink ? "a second name" : "a link");
    fs::create_directories(State("partial"));
    if (hardLink) {
      fs::create_hard_link(outside / "victim.txt", partial);
    } else {
      fs::create_symlink(outside / "victim.txt", partial);
    }
    const testing::Tree outsideBefore = SnapshotTree(outside);
    const CliRun run = RunTool({"update", client, "--list", server.Url("list.json")});
    EXPECT_EQ(SnapshotTree(outside), outsideBefore);
    EXPECT_EQ(ReadBytes((outside / "victim.txt").string()), "vic");
    if (hardLink) {
      // The name is let go of and the file fetched whole: now or by the next run.
      EXPECT_FALSE(fs::exists(partial) && fs::equivalent(partial, outside / "victim.txt"));
      if (run.status != cli::kExitOk) {
        const CliRun again = RunTool({"update", client, "--list", server.Url("list.json")});
        EXPECT_EQ(again.status, cli::kExitOk) << again.err;
      }
      EXPECT_TRUE(Holds(newList));
    } else {
      EXPECT_EQ(run.status, cli::kExitFailure) << run.err;
      EXPECT_NE(run.err.find(kUntrusted), std::string::npos) << run.err;
      EXPECT_TRUE(Holds(oldList));
      fs::remove(partial);
    }
    ResetClient();
  }
}

// Work folders an earlier run left, with files in them under the names a run gives its
// backups, are never taken for this run's: a switch that fails puts back the folder's own
// files, never theirs.
TEST_F(UpdateStateAttackTest, LeftoverWorkFoldersAreNeverRestoredOverFiles) {
  const char* const leftovers[] = {"backup", "backup-0123abcd", "staging", "staging-0123abcd"};
  const auto plant = [&] {
    for (const char* folder : leftovers) {
      for (const char* name : {"b0", "b1", "b2", "0", "1"}) {
        temp.Write("client/.tarvelo/" + std::string(folder) + "/" + name, "stale");
      }
    }
  };
  // A switch that cannot finish: where the new release has a file, a folder of someone's
  // files that no list named stands.
  plant();
  temp.Write("client/new/c.txt/someone's.txt", "mine");
  const CliRun failed = RunTool({"update", client, "--list", newList});
  EXPECT_EQ(failed.status, cli::kExitFailure) << failed.err;
  EXPECT_EQ(ReadBytes(temp.Path("client/new/c.txt/someone's.txt")), "mine");
  fs::remove_all(temp.path() / "client/new");
  EXPECT_TRUE(Holds(oldList)) << failed.err;
  for (const char* folder : leftovers) EXPECT_FALSE(fs::exists(State(folder))) << folder;

  // And failed at each of its changes in turn, as a full disk would fail it, until the
  // fault falls past the run's last change (a removal of a leftover is tried twice, so a
  // fault there is lost).
  int failures = 0;
  for (long change = 1, untouched = 0; untouched < 25; ++change) {
    SCOPED_TRACE("change " + std::to_string(change) + " failed");
    ResetClient();
    plant();
    setenv("TARVELO_FAULT_FAIL", (std::to_string(change) + ":28").c_str(), 1);
    const CliRun run = RunTool({"update", client, "--list", newList, "--quiet"});
    unsetenv("TARVELO_FAULT_FAIL");
    ASSERT_NE(change, 400) << "the fault never landed";
    if (run.status == cli::kExitOk) {
      EXPECT_TRUE(Holds(newList));
      ++untouched;
      continue;
    }
    untouched = 0;
    ++failures;
    EXPECT_EQ(run.status, cli::kExitFailure) << run.err;
    if (!Holds(oldList)) {
      // Only when every file was in place and the journal would not go.
      EXPECT_NE(run.err.find("run update again to finish it"), std::string::npos) << run.err;
      const CliRun again = RunTool({"update", client, "--list", newList});
      EXPECT_EQ(again.status, cli::kExitOk) << again.err;
      EXPECT_TRUE(Holds(newList));
    }
  }
  EXPECT_GT(failures, 10);
}

// A work folder that cannot be removed (here one holding a folder, which no run makes)
// is moved aside, said so, and never used again; the runs after it work.
TEST_F(UpdateStateAttackTest, AWorkFolderThatCannotBeRemovedIsSetAsideAndReported) {
  for (const char* folder : {"backup", "backup-0123abcd", "staging-0123abcd"}) {
    SCOPED_TRACE(folder);
    temp.Write("client/.tarvelo/" + std::string(folder) + "/b0", "stale");
    temp.Write("client/.tarvelo/" + std::string(folder) + "/held/file", "stale");
    const CliRun run = RunTool({"update", client, "--list", newList});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    EXPECT_NE(run.err.find("could not be removed was moved aside to"), std::string::npos) << run.err;
    EXPECT_TRUE(Holds(newList));
    EXPECT_FALSE(fs::exists(State(folder)));
    int setAside = 0;
    for (const auto& entry : fs::directory_iterator(State())) {
      if (entry.path().filename().string().starts_with("leftover-")) {
        ++setAside;
        EXPECT_EQ(ReadBytes((entry.path() / "held/file").string()), "stale");
      }
    }
    EXPECT_EQ(setAside, 1);
    // Set aside once: later runs leave it be and say nothing of it.
    for (const std::string& list : {oldList, newList}) {
      const CliRun later = RunTool({"update", client, "--list", list});
      EXPECT_EQ(later.status, cli::kExitOk) << later.err;
      EXPECT_EQ(later.err.find("moved aside"), std::string::npos) << later.err;
      EXPECT_TRUE(Holds(list));
    }
    ResetClient();
  }
}

}  // namespace
}  // namespace tarvelo
