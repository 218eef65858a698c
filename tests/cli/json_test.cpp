#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>

#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tests/cli_run.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::RunTool;
using Json = nlohmann::ordered_json;

// The summaries' fields as the README documents them, in their order.
const std::vector<std::string> kScanFields = {"rows",       "bytes",  "excluded",           "excluded_folders",
                                              "skipped",    "unreadable", "unreadable_folders", "unsafe",
                                              "duplicate",  "seconds"};
const std::vector<std::string> kVerifyFields = {"rows",   "ok",     "changed",  "missing", "unreadable",
                                                "duplicate", "unsafe", "excluded", "extra",   "unreadable_folders"};
const std::vector<std::string> kCheckFields = {"rows",        "unsafe",     "duplicate", "long_name",
                                               "empty_digest", "bad_digest", "bad_size",  "not_gbk",
                                               "short_name"};

std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// The document as a script reads it: the findings, each with exactly a kind and a name,
// and a summary with exactly the documented fields, every one a number.
const std::vector<std::string> kMembers = {"findings", "summary"};
// verify's notes of rows found only with their letter case folded stand between them.
const std::vector<std::string> kVerifyMembers = {"findings", "case", "summary"};

Json ParseReport(const std::string& text, const std::vector<std::string>& fields,
                 const std::vector<std::string>& members = kMembers) {
  Json document = Json::parse(text);
  EXPECT_EQ(Keys(document), members);
  EXPECT_TRUE(document["findings"].is_array());
  for (const auto& finding : document["findings"]) {
    EXPECT_EQ(Keys(finding), (std::vector<std::string>{"kind", "name"})) << finding;
    EXPECT_TRUE(finding["kind"].is_string() && finding["name"].is_string()) << finding;
  }
  EXPECT_EQ(Keys(document["summary"]), fields);
  for (const auto& [key, value] : document["summary"].items()) EXPECT_TRUE(value.is_number()) << key;
  return document;
}

Json Finding(const std::string& kind, const std::string& name) {
  return {{"kind", kind}, {"name", name}};
}

// A small release: two files listed, one left out by a pattern, one folder by name.
class CliJsonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.Write("pub/a.txt", "abc");
    temp.Write("pub/sub/b.txt", "abcd");
    temp.Write("pub/notes.tmp", "xx");
    temp.Write("pub/cache/c.bin", "c");
    pub = temp.Path("pub");
    list = temp.Path("list.xml");
  }

  testing::TempFolder temp;
  std::string pub;
  std::string list;
};

TEST_F(CliJsonTest, ScanPutsItsSummaryOnStdoutWithEveryFieldAlsoWhenZero) {
  CliRun run = RunTool({"scan", pub, "--root", pub, "-o", list, "--json", "--exclude", "*.tmp", "--exclude-dir",
                        "cache"});
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.err, "");  // the JSON stands for the summary line
  Json document = ParseReport(run.out, kScanFields);
  EXPECT_EQ(document["findings"], Json::array());
  Json summary = document["summary"];
  EXPECT_GE(summary["seconds"].get<double>(), 0);
  summary.erase("seconds");
  EXPECT_EQ(summary, Json::parse(R"({"rows": 2, "bytes": 7, "excluded": 1, "excluded_folders": 1,
      "skipped": 0, "unreadable": 0, "unreadable_folders": 0, "unsafe": 0, "duplicate": 0})"));
  EXPECT_NE(testing::ReadBytes(list).find("sub\\b.txt"), std::string::npos);
}

// The list goes to stdout without -o, and one stream cannot carry both.
TEST_F(CliJsonTest, ScanRefusesJsonWhenTheListGoesToStdout) {
  CliRun run = RunTool({"scan", pub, "--json"});
  EXPECT_EQ(run.status, cli::kExitUsage);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("--json"), std::string::npos) << run.err;
}

#ifndef _WIN32
// What scan names on stderr is in the document too. A name no Windows client can hold
// cannot be made on Windows.
TEST_F(CliJsonTest, ScanListsWhatItNamedOnStderr) {
  temp.Write("pub/a|b", "abc");
  // A file named twice, through overlapping sources, is one row too many.
  CliRun run = RunTool({"scan", pub, temp.Path("pub/sub/b.txt"), "--root", pub, "-o", list, "--json",
                        "--allow-unsafe"});
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  Json document = ParseReport(run.out, kScanFields);
  EXPECT_EQ(document["findings"], Json::array({Finding("unsafe", "a|b"),
                                                                  Finding("duplicate", "sub\\b.txt")}));
  EXPECT_EQ(document["summary"]["unsafe"], 1);
  EXPECT_EQ(document["summary"]["duplicate"], 1);
  EXPECT_EQ(document["summary"]["rows"], 6);
}
#endif

TEST_F(CliJsonTest, VerifyListsEachFindingAndEveryCount) {
  ASSERT_EQ(RunTool({"scan", pub, "--root", pub, "-o", list}).status, cli::kExitOk);
  temp.Write("pub/a.txt", "ABC");
  std::filesystem::remove(testing::PathFromUtf8(temp.Path("pub/sub/b.txt")));
  // Made anew rather than renamed: Wine keeps a host file's name on a case-only rename.
  std::filesystem::remove(testing::PathFromUtf8(temp.Path("pub/notes.tmp")));
  temp.Write("pub/NOTES.TMP", "xx");
  CliRun run = RunTool({"verify", list, "--root", pub, "--json", "--exclude", "cache\\*"});
  EXPECT_EQ(run.status, cli::kExitFailure) << run.err;
  Json document = ParseReport(run.out, kVerifyFields, kVerifyMembers);
  EXPECT_EQ(document["case"], Json::parse(R"([{"row": "notes.tmp", "file": "NOTES.TMP"}])"));
  EXPECT_EQ(document["findings"], Json::array({Finding("changed", "a.txt"),
                                                                  Finding("missing", "sub\\b.txt")}));
  EXPECT_EQ(document["summary"], Json::parse(R"({"rows": 4, "ok": 1, "changed": 1, "missing": 1,
      "unreadable": 0, "duplicate": 0, "unsafe": 0, "excluded": 1, "extra": 0, "unreadable_folders": 0})"));
}

TEST_F(CliJsonTest, CheckListsEachFindingAndEveryCount) {
  const std::string findings = temp.Write(
      "findings.json",
      R"({"data":[{"file_name":"a.txt","md5":"EC0405C5AEF93E771CD80E0DB180B88B","size":"3"},)"
      R"({"file_name":"..\\up.txt","md5":"EC0405C5AEF93E771CD80E0DB180B88B","size":"-1"}]})");
  CliRun run = RunTool({"check", findings, "--json"});
  EXPECT_EQ(run.status, cli::kExitFailure) << run.err;
  Json document = ParseReport(run.out, kCheckFields);
  EXPECT_EQ(document["findings"], Json::array({Finding("unsafe", "..\\up.txt"),
                                                                  Finding("bad-size", "..\\up.txt")}));
  EXPECT_EQ(document["summary"], Json::parse(R"({"rows": 2, "unsafe": 1, "duplicate": 0,
      "long_name": 0, "empty_digest": 0, "bad_digest": 0, "bad_size": 1, "not_gbk": 0, "short_name": 0})"));

  ASSERT_EQ(RunTool({"scan", pub, "--root", pub, "-o", list}).status, cli::kExitOk);
  run = RunTool({"check", "--json", list});
  EXPECT_EQ(run.status, cli::kExitOk) << run.err;
  document = ParseReport(run.out, kCheckFields);
  EXPECT_EQ(document["findings"], Json::array());
  EXPECT_EQ(document["summary"]["rows"], 4);
}

#ifndef _WIN32
// Another JSON reader than the one that wrote them, as a pipeline's script would use:
// Python's json module reads each document, and finds the documented fields.
TEST_F(CliJsonTest, PythonReadsEveryDocument) {
  // Arguments: triples of a document, its members and its summary's fields, each list
  // joined by commas.
  const std::string script = temp.Write("read.py", R"(import json, sys
for path, members, fields in zip(sys.argv[1::3], sys.argv[2::3], sys.argv[3::3]):
    with open(path, encoding="utf-8") as f:
        d = json.load(f)
    assert list(d) == members.split(","), (path, list(d))
    for x in d["findings"]:
        assert sorted(x) == ["kind", "name"] and all(isinstance(v, str) for v in x.values()), (path, x)
    assert list(d["summary"]) == fields.split(","), (path, list(d["summary"]))
    assert all(type(v) in (int, float) for v in d["summary"].values()), (path, d["summary"])
)");
  ASSERT_EQ(RunTool({"scan", pub, "--root", pub, "-o", list}).status, cli::kExitOk);
  temp.Write("pub/a.txt", "ABC");
  const struct {
    std::vector<std::string> args;
    const std::vector<std::string>& members;
    const std::vector<std::string>& fields;
  } cases[] = {
      {{"scan", pub, "-o", temp.Path("again.json"), "--json"}, kMembers, kScanFields},
      {{"verify", list, "--root", pub, "--json", "--extra"}, kVerifyMembers, kVerifyFields},
      {{"check", list, "--json"}, kMembers, kCheckFields},
  };
  auto joined = [](const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
    return text;
  };
  std::string command = "python3 '" + script + "'";
  for (const auto& c : cases) {
    command += " '" + temp.Write(c.args[0] + ".json", RunTool(c.args).out) + "' " + joined(c.members) + " " +
               joined(c.fields);
  }
  const int status = std::system((command + " 2>&1").c_str());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(status, 0) << command;
}
#endif

}  // namespace
}  // namespace tarvelo
