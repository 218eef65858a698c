/*
 * Checks the library images built into the program, the usage text that goes with them, and the
 * two ways to export an image: the window command, driven through a fake UI, and the export-dll
 * command line, run in process. The images are first compared with the built DLL files, so the
 * export tests can then take them as the expected bytes. File tests work in a temporary folder and
 * look at what is left there.
 */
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

std::string Bytes(std::span<const unsigned char> image) {
  return std::string(reinterpret_cast<const char*>(image.data()), image.size());
}

std::string ImageBytes() { return Bytes(LibraryImage()); }

// The machine field of a PE file's header: 0x14c for i386, 0x8664 for x86-64.
unsigned PeMachine(const std::string& file) {
  // Reads a little-endian number from its highest byte down: 4C 01 gives 0x01 << 8 | 0x4C, which
  // is 0x14c. at() throws when the file is too short, so nothing is read past its end.
  auto at = [&file](size_t offset, size_t width) {
    unsigned value = 0;
    for (size_t i = width; i-- > 0;) value = value << 8 | static_cast<unsigned char>(file.at(offset + i));
    return value;
  };
  // The DOS header keeps the offset of the PE signature at 0x3c, and the machine field follows the
  // four signature bytes.
  size_t header = at(0x3c, 4);
  // The length is given because a plain C string would end at the first zero byte. The 0 returned
  // for other files equals neither machine value the tests expect.
  if (file.compare(header, 4, std::string("PE\0\0", 4)) != 0) return 0;
  return at(header + 4, 2);
}

bool FolderIsEmpty(const std::filesystem::path& folder) {
  return std::filesystem::is_empty(folder);
}

TEST(LibraryImage, EachIsTheBuiltLibraryOfItsArchitectureByteForByte) {
  struct Case {
    const char* built;
    std::span<const unsigned char> image;
    unsigned machine;
  };
  const Case cases[] = {{TARVELO_VF_DLL_FROM_TESTS, LibraryImage(), 0x14c},
                        {TARVELO_VF_X64_DLL_FROM_TESTS, LibraryImageX64(), 0x8664}};
  for (const Case& c : cases) {
    std::string built = ReadBytes(GetExecutableFolder() + c.built);
    // An empty or tiny file stops the test here, before its header is read.
    ASSERT_GT(built.size(), 1024u) << c.built;
    EXPECT_EQ(built.substr(0, 2), "MZ") << c.built;
    EXPECT_EQ(PeMachine(built), c.machine) << c.built;
    // Compared inside EXPECT_TRUE, so a mismatch prints the two sizes and not the whole binaries.
    EXPECT_TRUE(Bytes(c.image) == built) << c.built << ": image " << c.image.size() << " bytes, built "
                                         << built.size() << " bytes";
  }
}

TEST(LibraryUsageText, IsTwelveCrLfLinesOf302GbkBytes) {
  std::optional<std::string> gbk = Utf8ToGbk(kLibraryUsageText);
  ASSERT_TRUE(gbk.has_value());
  // Counted after conversion, since a Chinese character takes two bytes in GBK but three in UTF-8.
  EXPECT_EQ(gbk->size(), 302u);

  std::vector<std::string_view> lines;
  std::string_view rest = kLibraryUsageText;
  for (size_t end; (end = rest.find("\r\n")) != std::string_view::npos; rest.remove_prefix(end + 2)) {
    lines.push_back(rest.substr(0, end));
  }
  // The last line has no CR LF after it, so the loop leaves it in rest.
  lines.push_back(rest);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], std::string(35, '-') + "[易语言代码]" + std::string(35, '-'));
  EXPECT_EQ(lines[3], ".DLL命令 VF_取文件数据摘要, 文本型, \"VF.dll\", \"VF_GetFileMD5\"");
  EXPECT_EQ(lines[11], "其他语言的请自行转换。");
  for (std::string_view line : lines) {
    // The split cuts only at the full pair, so a lone CR or LF would still be inside a line.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string_view::npos) << line;
  }
}

TEST(ExportLibraryCommand, AsksWhereAndReplacesAnExistingFile) {
  TempFolder temp;
  std::string target = temp.Write("VF.dll", "an older library");
  AppState state;
  testing::MakeUnsavedEdit(state);
  FakeUiPort ui;
  // The path the fake save dialog answers with. The file already exists, so the export has to
  // replace it.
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
  // The folder "missing" is not created, so the write must fail after the dialog has given its
  // answer.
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
  // Neither the missing folder nor a partly written file may remain.
  EXPECT_TRUE(FolderIsEmpty(temp.path()));
}

TEST(ExportLibraryCommand, CancelDoesNothing) {
  TempFolder temp;
  AppState state;
  FakeUiPort ui;
  // An empty path is how the dialog reports a cancel; the command must then show neither success
  // nor failure.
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

// The arguments start at the subcommand, without a program name. Standard input is empty, and both
// outputs are caught as strings.
CliRun RunCliWith(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  std::istringstream in;
  cli::CliContext context{out, err, in};
  int status = cli::RunCli(args, context);
  return {status, out.str(), err.str()};
}

TEST(ExportDllCli, WritesTheImageOfTheAskedArchitectureOverAnExistingFile) {
  struct Case {
    std::vector<std::string> options;
    std::span<const unsigned char> image;
    unsigned machine;
  };
  // Without an option the i386 image is written. The last case puts "--" between the option and
  // the path, where it must not be taken for the path.
  const Case cases[] = {{{}, LibraryImage(), 0x14c},
                        {{"--x64"}, LibraryImageX64(), 0x8664},
                        {{"--x64", "--"}, LibraryImageX64(), 0x8664}};
  for (const Case& c : cases) {
    TempFolder temp;
    std::string target = temp.Write("out/VF.dll", "stale");
    std::vector<std::string> args = {"export-dll"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(target);

    CliRun run = RunCliWith(args);

    EXPECT_EQ(run.status, cli::kExitOk) << c.options.size();
    EXPECT_EQ(run.err, "");
    std::string written = ReadBytes(target);
    EXPECT_EQ(PeMachine(written), c.machine) << c.options.size();
    EXPECT_TRUE(written == Bytes(c.image)) << c.options.size();
  }
}

TEST(ExportDllCli, FailsIntoAMissingFolder) {
  TempFolder temp;
  std::string target = temp.Path("missing/VF.dll");

  CliRun run = RunCliWith({"export-dll", target});

  EXPECT_EQ(run.status, cli::kExitFailure);
  // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
  // reason after the colon open.
  EXPECT_EQ(run.err.rfind("tarvelo-cli export-dll: cannot write " + target + ": ", 0), 0u) << run.err;
  EXPECT_TRUE(FolderIsEmpty(temp.path()));
}

TEST(ExportDllCli, RefusesAnythingButOnePath) {
  // In order: no path, two paths, an unknown option, an option without a path, and a value given
  // to an option that takes none.
  const std::vector<std::vector<std::string>> cases = {
      {"export-dll"}, {"export-dll", "a.dll", "b.dll"}, {"export-dll", "--force"}, {"export-dll", "--x64"},
      {"export-dll", "--x64=1", "a.dll"}};
  for (const auto& args : cases) {
    CliRun run = RunCliWith(args);
    EXPECT_EQ(run.status, cli::kExitUsage) << args.size();
    EXPECT_NE(run.err.find("export-dll PATH [--x64]"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace tarvelo
