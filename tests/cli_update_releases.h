// Two releases of a small program and a client folder that holds the first: the
// fixture of the update tests. Each release folder holds its files and its list
// (list.json), so the list's folder is the base its files are fetched from.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/cli.h"
#include "tests/cli_run.h"
#include "tests/test_files.h"

namespace tarvelo::testing {

class TwoReleases : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.Write("v1/a.txt", "alpha");
    temp.Write("v1/sub/b.txt", "bravo");
    temp.Write("v1/old.txt", "old");
    temp.Write("v1/mv/from.txt", "moving content");
    temp.WriteRepeated("v1/keep.bin", 'k', 1048576 + 3);
    oldList = temp.Path("v1/list.json");
    ASSERT_EQ(RunTool({"scan", temp.Path("v1"), "--root", temp.Path("v1"), "-o", oldList}).status, 0);
    WriteNewRelease();
    newList = temp.Path("v2/list.json");
    ASSERT_EQ(RunTool({"scan", temp.Path("v2"), "--root", temp.Path("v2"), "-o", newList}).status, 0);
    pristineNewList = ReadBytes(newList);

    client = temp.Path("client");
    ResetClient();
  }

  // The client as it was after it applied the old release, so the updater knows what
  // it may remove.
  void ResetClient() {
    std::filesystem::remove_all(temp.path() / "client");
    std::filesystem::copy(temp.path() / "v1", temp.path() / "client", std::filesystem::copy_options::recursive);
    std::filesystem::remove(temp.path() / "client/list.json");
    CliRun first = RunTool({"update", client, "--list", oldList});
    ASSERT_EQ(first.status, cli::kExitOk) << first.err;
    ASSERT_EQ(first.out, "up to date\n");
  }

  // a.txt changed, sub/b.txt and keep.bin as they were, new/c.txt, an empty file and one
  // of three blocks added, mv/from.txt moved to moved/to.txt, old.txt gone.
  void WriteNewRelease() {
    temp.Write("v2/a.txt", "alpha2");
    temp.Write("v2/empty.txt", "");
    temp.WriteRepeated("v2/big.bin", 'b', 2 * 1048576 + 7);
    temp.Write("v2/sub/b.txt", "bravo");
    temp.Write("v2/new/c.txt", "charlie");
    temp.Write("v2/moved/to.txt", "moving content");
    temp.WriteRepeated("v2/keep.bin", 'k', 1048576 + 3);
  }

  void ResetNewRelease() {
    WriteNewRelease();
    temp.Write("v2/list.json", pristineNewList);
  }

  // A third release: the second without sub/b.txt; its list.
  std::string ListWithoutB() {
    std::filesystem::copy(temp.path() / "v2", temp.path() / "v3", std::filesystem::copy_options::recursive);
    std::filesystem::remove(temp.path() / "v3/list.json");
    std::filesystem::remove_all(temp.path() / "v3/sub");
    const std::string list = temp.Path("v3/list.json");
    EXPECT_EQ(RunTool({"scan", temp.Path("v3"), "--root", temp.Path("v3"), "-o", list}).status, cli::kExitOk);
    return list;
  }

  // Whether the client holds exactly the release of that list, no file more or less.
  bool Holds(const std::string& list) const {
    return RunTool({"verify", list, "--root", client, "--extra", "--quiet"}).status == cli::kExitOk;
  }

  TempFolder temp;
  std::string oldList, newList, pristineNewList;
  std::string client;
};

}  // namespace tarvelo::testing
