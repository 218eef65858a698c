#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "common/file_system.h"
#include "common/gbk.h"
#include "companion/export_library_command.h"
#include "companion/library_image.h"
#include "companion/usage_text.h"
#include "tests/fake_ui_port.h"
#include "tests/test_files.h"
#include "tests/unsaved_edit.h"

namespace tarvelo {
namespace {

using testing::FakeUiPort;
using testing::ReadBytes;
using testing::TempFolder;

std::string ImageBytes() {
  std::span<const unsigned char> image = LibraryImage();
  return std::string(reinterpret_cast<const char*>(image.data()), image.size());
}

bool FolderIsEmpty(const std::filesystem::path& folder) {
  return std::filesystem::is_empty(folder);
}

TEST(LibraryImage, IsTheBuiltLibraryByteForByte) {
  std::string built = ReadBytes(GetExecutableFolder() + TARVELO_VF_DLL_FROM_TESTS);
  ASSERT_GT(built.size(), 1024u);
  EXPECT_EQ(built.substr(0, 2), "MZ");
  EXPECT_TRUE(ImageBytes() == built) << "image " << LibraryImage().size() << " bytes, built "
                                      << built.size() << " bytes";
}

TEST(LibraryUsageText, IsTwelveCrLfLinesOf302GbkBytes) {
  std::optional<std::string> gbk = Utf8ToGbk(kLibraryUsageText);
  ASSERT_TRUE(gbk.has_value());
  EXPECT_EQ(gbk->size(), 302u);

  std::vector<std::string_view> lines;
  std::string_view rest = kLibraryUsageText;
  for (size_t end; (end = rest.find("\r\n")) != std::string_view::npos; rest.remove_prefix(end + 2)) {
    lines.push_back(rest.substr(0, end));
  }
  lines.push_back(rest);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], std::string(35, '-') + "[易语言代码]" + std::string(35, '-'));
  EXPECT_EQ(lines[3], ".DLL命令 VF_取文件数据摘要, 文本型, \"VF.dll\", \"VF_GetFileMD5\"");
  EXPECT_EQ(lines[11], "其他语言的请自行转换。");
  for (std::string_view line : lines) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string_view::npos) << line;
  }
}

TEST(ExportLibraryCommand, AsksWhereAndReplacesAnExistingFile) {
  TempFolder temp;
  std::string target = temp.Write("VF.dll", "an older library");
  AppState state;
  testing::MakeUnsavedEdit(state);
  FakeUiPort ui;
  ui.dialogPaths.push_back(target);

  ExportLibraryCommand(state, ui);

  ASSERT_EQ(ui.saveRequests.size(), 1u);
  const SaveDialogRequest& request = ui.saveRequests[0];
  EXPECT_EQ(request.owner, WindowId::Main);
  EXPECT_EQ(request.initialFolder, GetExecutableFolder());
  EXPECT_EQ(request.title, "保存VF.dll文件");
  EXPECT_EQ(request.defaultName, "VF.dll");
  EXPECT_EQ(request.filter, "Windows动态链接库文件|*.dll");
  EXPECT_FALSE(request.filterIndex.has_value());
  EXPECT_FALSE(request.keepFolder.has_value());

  EXPECT_TRUE(ReadBytes(target) == ImageBytes());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].owner, WindowId::Main);
  EXPECT_EQ(ui.messages[0].text, "导出成功！\r\n" + target);
  EXPECT_EQ(ui.messages[0].caption, "提示");
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Information);
  EXPECT_FALSE(ui.messages[0].question);
  EXPECT_TRUE(state.ListModified());
  EXPECT_TRUE(ui.statusHistory.empty());
}

TEST(ExportLibraryCommand, ReportsAFailureAndLeavesNothingBehind) {
  TempFolder temp;
  std::string target = temp.Path("missing/VF.dll");
  AppState state;
  FakeUiPort ui;
  ui.dialogPaths.push_back(target);

  ExportLibraryCommand(state, ui);

  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].owner, WindowId::Main);
  EXPECT_EQ(ui.messages[0].text, "导出失败！\r\n" + target);
  EXPECT_EQ(ui.messages[0].caption, "错误");
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
  EXPECT_TRUE(FolderIsEmpty(temp.path()));
}

TEST(ExportLibraryCommand, CancelDoesNothing) {
  TempFolder temp;
  AppState state;
  FakeUiPort ui;
  ui.dialogPaths.push_back("");

  ExportLibraryCommand(state, ui);

  EXPECT_EQ(ui.saveRequests.size(), 1u);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(FolderIsEmpty(temp.path()));
}

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

CliRun RunCliWith(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  std::istringstream in;
  cli::CliContext context{out, err, in};
  int status = cli::RunCli(args, context);
  return {status, out.str(), err.str()};
}

TEST(ExportDllCli, WritesTheImageOverAnExistingFile) {
  TempFolder temp;
  std::string target = temp.Write("out/VF.dll", "stale");

  CliRun run = RunCliWith({"export-dll", target});

  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_EQ(run.err, "");
  std::string written = ReadBytes(target);
  EXPECT_EQ(written.substr(0, 2), "MZ");
  EXPECT_TRUE(written == ImageBytes());
}

TEST(ExportDllCli, FailsIntoAMissingFolder) {
  TempFolder temp;
  std::string target = temp.Path("missing/VF.dll");

  CliRun run = RunCliWith({"export-dll", target});

  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.err.rfind("tarvelo-cli export-dll: cannot write " + target + ": ", 0), 0u) << run.err;
  EXPECT_TRUE(FolderIsEmpty(temp.path()));
}

TEST(ExportDllCli, RefusesAnythingButOnePath) {
  const std::vector<std::vector<std::string>> cases = {
      {"export-dll"}, {"export-dll", "a.dll", "b.dll"}, {"export-dll", "--force"}};
  for (const auto& args : cases) {
    CliRun run = RunCliWith(args);
    EXPECT_EQ(run.status, cli::kExitUsage) << args.size();
    EXPECT_NE(run.err.find("export-dll PATH"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace tarvelo
