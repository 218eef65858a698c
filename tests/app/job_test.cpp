// One job at a time: every command that would change or replace the list is refused
// while a job runs, the reading ones stay, and each job holds the busy state for its
// whole loop, so a command arriving during one of its pumps is refused.
#include "model/job.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/edit_commands.h"
#include "app/entry_list_keys.h"
#include "app/list_commands.h"
#include "app/main_window_events.h"
#include "app/open_list_command.h"
#include "app/save_list_command.h"
#include "app/text_export.h"
#include "common/file_system.h"
#include "common/text.h"
#include "app/processing/source_list.h"
#include "tests/fake_ui_port.h"
#include "tests/test_files.h"
#include "tools/cleanup.h"
#include "tools/find_replace.h"
#include "tests/unsaved_edit.h"

namespace tarvelo {
namespace {

using testing::FakeUiPort;
using testing::ReadBytes;
using testing::TempFolder;

// Keeps row order, so comparing two results catches a reordered list as well as a missing or
// renamed row.
std::vector<std::string> Names(const AppState& state) {
  std::vector<std::string> names;
  for (const FileEntry& row : state.entries.Rows()) names.push_back(row.FileName);
  return names;
}

// Rows appended this way do not count as an unsaved edit, so tests that need a modified list also
// call MakeUnsavedEdit.
void AddRows(AppState& state, const std::vector<std::string>& names) {
  for (const std::string& name : names) state.entries.AppendEntry(FileEntry{name, "", 1, "1 B"});
}

// The search text goes into replaceTab; findTab holds its own text, which is the one the FindNext
// test below fills.
FindReplaceSettings Replacing(std::string search, std::string replacement) {
  FindReplaceSettings settings;
  settings.replaceTab.searchText = std::move(search);
  settings.replacementText = std::move(replacement);
  return settings;
}

// One command to be refused. The owner is compared with that of the refusal message, which must
// belong to the window the user acted in.
struct Attempt {
  const char* name;
  WindowId owner;  // the window the user acted in
  std::function<void(AppState&, UiPort&)> run;
};

// Everything a user can do that would change or replace the list, from every window.
std::vector<Attempt> ChangingCommands(const std::string& sourceFolder) {
  // Builds a handler for one key press. keyCode and modifiers are captured by value because the
  // returned closure runs after this call has ended.
  auto key = [](int keyCode, int modifiers) {
    return [=](AppState& state, UiPort& port) { HandleEntryListKey(state, port, keyCode, modifiers); };
  };
  return {
      {"NewList", WindowId::Main, NewListCommand},
      {"OpenList", WindowId::Main, OpenListCommand},
      {"SaveList", WindowId::Main, SaveListCommand},
      {"SaveListAs", WindowId::Main, SaveListAsCommand},
      {"CloseList", WindowId::Main, CloseListCommand},
      {"DeleteSelected", WindowId::Main, DeleteSelectedRowsCommand},
      {"OpenCleanup", WindowId::Main, OpenCleanupCommand},
      {"Undo", WindowId::Main, UndoCommand},
      {"Redo", WindowId::Main, RedoCommand},
      {"CtrlZ", WindowId::Main, key(90, kModifierCtrl)},
      {"CtrlY", WindowId::Main, key(89, kModifierCtrl)},
      {"CtrlN", WindowId::Main, key(78, kModifierCtrl)},
      {"CtrlO", WindowId::Main, key(79, kModifierCtrl)},
      {"CtrlS", WindowId::Main, key(83, kModifierCtrl)},
      {"Delete", WindowId::Main, key(46, 0)},
      {"Drop", WindowId::Main,
       [](AppState& state, UiPort& port) { HandleMainWindowDrop(state, port, {"C:\\dropped.txt"}); }},
      {"StartProcessing", WindowId::Processing,
       [sourceFolder](AppState& state, UiPort& port) {
         SourceList sources;
         sources.rows.push_back({kSourceTypeFolder, sourceFolder});
         sources.rootText = GetParentFolder(sourceFolder, kPathSeparator);
         bool closed = false;
         // A refused start returns false and leaves the closing callback uncalled.
         EXPECT_FALSE(StartProcessing(state, port, sources, [&closed] { closed = true; }));
         EXPECT_FALSE(closed) << "the processing window stays";
       }},
      {"Replace", WindowId::FindReplace,
       [](AppState& state, UiPort& port) {
         ReplaceMatches(state, port, Replacing("row", "new"), false, port);
       }},
      {"ReplaceAll", WindowId::FindReplace,
       [](AppState& state, UiPort& port) {
         ReplaceMatches(state, port, Replacing("row", "new"), true, port);
       }},
      {"Cleanup", WindowId::Cleanup,
       [](AppState& state, UiPort& port) { RunCleanup(state, port, CleanupSettings{}, port); }},
      {"TextExport", WindowId::TextExport,
       [](AppState& state, UiPort& port) { ExportTextCommand(state, port, "[FILE_NAME]", port); }},
  };
}

// Job::None is left out because it is the idle value. The list is kept by hand, so a new Job value
// is covered by the tests below only once it is added here.
const Job kJobs[] = {Job::Load,    Job::Save,       Job::Processing, Job::TextExport,
                     Job::Cleanup, Job::ReplaceAll, Job::Delete};

// Runs 7 jobs against 21 commands, less the two pairs skipped below, which makes 145 combinations.
// Each gets a fresh state and port, so rows or messages left by one command cannot affect the
// next.
TEST(JobTest, CommandsThatWouldChangeTheListAreRefusedWhileAJobRuns) {
  TempFolder temp;
  // The text is a marker, not a list: a save that got through would replace it and fail the check
  // at the end.
  const std::string listPath = temp.Write("list.xml", "not touched");
  const std::string sources = temp.MakeFolder("pub");
  temp.Write("pub/a.txt", "abc");
  for (Job job : kJobs) {
    for (const Attempt& attempt : ChangingCommands(sources)) {
      // A job's own start button while it runs is covered below: it does nothing at all.
      if ((job == Job::Cleanup && std::string(attempt.name) == "Cleanup") ||
          (job == Job::TextExport && std::string(attempt.name) == "TextExport")) {
        // These two pairs show no message, so the check for exactly one message would fail for
        // them.
        continue;
      }
      SCOPED_TRACE(std::string(attempt.name) + " during job " + std::to_string(static_cast<int>(job)));
      AppState state;
      AddRows(state, {"row.log", "row.exe"});
      // Gives the commands something to act on: row 0 can be deleted, both names contain the "row"
      // that Replace looks for, and the edit leaves something to save. Otherwise a command might
      // leave the list alone merely for want of work.
      state.entries.SelectRow(0);
      testing::MakeUnsavedEdit(state);
      state.CurrentListPath = listPath;
      state.PendingSources = {"C:\\earlier"};
      // Only the flag is set and no job loop is running, so the refusal has to come from the state
      // alone.
      state.RunningJob = job;
      FakeUiPort port;
      // These answers and paths would carry a command through its questions and dialogs if it were
      // not refused, so its effect would show below, for instance as chosen.xml being created.
      port.answers = {true, true, true};
      port.dialogPaths = {temp.Path("chosen.xml"), temp.Path("chosen.xml")};

      attempt.run(state, port);

      ASSERT_EQ(port.messages.size(), 1u);
      EXPECT_EQ(port.messages[0].text, "正在处理中，请稍后再试。");
      EXPECT_EQ(port.messages[0].caption, "操作终止");
      EXPECT_EQ(port.messages[0].icon, MessageIcon::Error);
      EXPECT_EQ(port.messages[0].owner, attempt.owner);
      EXPECT_FALSE(port.messages[0].question);
      EXPECT_EQ(Names(state), (std::vector<std::string>{"row.log", "row.exe"}));
      EXPECT_EQ(state.entries.SelectedRows(), std::vector<int>{0});
      EXPECT_TRUE(state.ListModified());
      EXPECT_FALSE(state.SaveAsRequested);
      EXPECT_EQ(state.CurrentListPath, listPath);
      EXPECT_EQ(state.PendingSources, std::vector<std::string>{"C:\\earlier"});
      EXPECT_EQ(state.RunningJob, job);
      EXPECT_TRUE(port.openedWindows.empty());
      EXPECT_TRUE(port.saveRequests.empty());
      EXPECT_TRUE(port.openRequests.empty());
      EXPECT_EQ(port.pumpCount, 0);
      EXPECT_EQ(ReadBytes(listPath), "not touched");
      EXPECT_FALSE(PathExists(temp.Path("chosen.xml")));
    }
  }
}

// The refusals above show a message, but a job's own button is ignored silently. The job is set
// before each call because the silence holds only for the matching pair: Cleanup during TextExport
// is refused with a message.
TEST(JobTest, AJobsOwnStartButtonDoesNothingWhileItRuns) {
  AppState state;
  AddRows(state, {"row.log"});
  FakeUiPort port;
  port.dialogPaths = {"C:\\out.txt"};
  state.RunningJob = Job::Cleanup;
  RunCleanup(state, port, CleanupSettings{}, port);
  state.RunningJob = Job::TextExport;
  ExportTextCommand(state, port, "[FILE_NAME]", port);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_TRUE(port.saveRequests.empty());
  EXPECT_EQ(Names(state), std::vector<std::string>{"row.log"});
}

TEST(JobTest, ReadingCommandsStayAvailableWhileAJobRuns) {
  AppState state;
  AddRows(state, {"a.txt", "b.txt", "c.txt"});
  state.RunningJob = Job::Load;
  FakeUiPort port;
  port.findWindowOpen = true;

  FindNextCommand(state, port);
  EXPECT_EQ(port.findNextCount, 1);
  FindReplaceSettings settings;
  settings.findTab.searchText = "b";
  // Only b.txt contains "b", so the search must leave row 1 selected and no other.
  FindNext(state, settings, port);
  EXPECT_EQ(state.entries.SelectedRows(), std::vector<int>{1});
  SelectAllRowsCommand(state, port);
  EXPECT_EQ(state.entries.SelectedRows(), (std::vector<int>{0, 1, 2}));
  OpenFindCommand(state, port);
  OpenReplaceCommand(state, port);
  OpenLibraryHelpCommand(port);
  EXPECT_EQ(port.openedWindows, (std::vector<WindowId>{WindowId::FindReplace, WindowId::FindReplace,
                                                       WindowId::LibraryHelp}));
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(state.RunningJob, Job::Load);
}

// Writes the list text by hand, so the load jobs do not depend on the save code. Names go in
// unescaped and must not contain quotes, ampersands or angle brackets. ASCII names keep the bytes
// valid for the declared gb18030.
std::string XmlList(const std::vector<std::string>& names) {
  std::string text = "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<UpdateList>";
  for (const std::string& name : names) {
    text += "\r\n\t<Param FileName=\"" + name + "\" MD5=\"D41D8CD98F00B204E9800998ECF8427E\" Size=\"1\"/>";
  }
  return text + "\r\n</UpdateList>";
}

// job is the value RunningJob must hold at each pump. run takes FakeUiPort instead of UiPort
// because some entries fill dialogPaths before starting their command.
struct JobRun {
  const char* name;
  Job job;
  std::function<void(AppState&, FakeUiPort&, TempFolder&)> run;
};

// Each job, started as the user starts it, with a list of rows named row0 .. row4.
std::vector<JobRun> JobRuns() {
  return {
      {"OpenList", Job::Load,
       [](AppState& state, FakeUiPort& port, TempFolder& temp) {
         port.dialogPaths = {temp.Write("in.xml", XmlList({"x0", "x1", "x2"}))};
         OpenListCommand(state, port);
       }},
      {"LoadListFile", Job::Load,
       [](AppState& state, FakeUiPort& port, TempFolder& temp) {
         LoadListFile(state, port, temp.Write("in.xml", XmlList({"x0", "x1", "x2"})));
       }},
      {"Save", Job::Save,
       [](AppState& state, FakeUiPort& port, TempFolder& temp) {
         // The path is set so that the save has a known target without a dialog. The second pass
         // finds out.xml already written by the first.
         state.CurrentListPath = temp.Path("out.xml");
         SaveListCommand(state, port);
       }},
      {"Processing", Job::Processing,
       [](AppState& state, FakeUiPort& port, TempFolder& temp) {
         temp.Write("pub/a.txt", "abc");
         temp.Write("pub/b.txt", "");
         SourceList sources;
         sources.rows.push_back({kSourceTypeFolder, temp.Path("pub")});
         sources.rootText = GetParentFolder(temp.Path("pub"), kPathSeparator);
         StartProcessing(state, port, sources, [] {});
       }},
      {"TextExport", Job::TextExport,
       [](AppState& state, FakeUiPort& port, TempFolder& temp) {
         port.dialogPaths = {temp.Path("out.txt")};
         ExportTextCommand(state, port, "[FILE_NAME]", port);
       }},
      {"Cleanup", Job::Cleanup,
       [](AppState& state, FakeUiPort& port, TempFolder&) {
         CleanupSettings settings;
         settings.mode = CleanupMode::Keep;
         settings.keepList = "keep";  // no row has it: every row goes
         RunCleanup(state, port, settings, port);
       }},
      {"ReplaceAll", Job::ReplaceAll,
       [](AppState& state, FakeUiPort& port, TempFolder&) {
         ReplaceMatches(state, port, Replacing("row", "new"), true, port);
       }},
      {"DeleteSelected", Job::Delete,
       [](AppState& state, FakeUiPort& port, TempFolder&) {
         for (int row = 0; row < state.entries.RowCount(); ++row) state.entries.SelectRow(row);
         DeleteSelectedRowsCommand(state, port);
       }},
  };
}

// Every pump of a job sees it running; a drop, a new list and a save arriving at those
// pumps are refused, and the job ends as it would have without them.
TEST(JobTest, EachJobIsBusyForItsWholeLoopAndOutlastsNoneOfIt) {
  // Runs each job twice: undisturbed first, to record its result, then with commands arriving at
  // its pumps, to compare with that record. The order false, true matters because the second pass
  // reads what the first stored.
  for (const JobRun& run : JobRuns()) {
    SCOPED_TRACE(run.name);
    std::vector<std::string> names;
    std::string listPath;
    bool modified = false;
    // One folder serves both passes, so a job that sets CurrentListPath gives the same path in
    // each. Separate folders would make the comparison of the paths fail.
    TempFolder temp;
    for (bool interfere : {false, true}) {
      AppState state;
      AddRows(state, {"row0", "row1", "row2", "row3", "row4"});
      FakeUiPort port;
      port.answers = {true, true, true, true};
      int pumps = 0;
      int busyPumps = 0;
      // Each callback serves one pump, so a job is watched in full only up to 100 pumps. A longer
      // job would need a larger number here.
      for (int i = 0; i < 100; ++i) {
        port.duringPump.push_back([&] {
          ++pumps;
          if (state.RunningJob == run.job) ++busyPumps;
          if (!interfere) return;
          // Three commands per pump, each expected to add exactly one refusal. The factor 3 in the
          // last check depends on this number.
          HandleMainWindowDrop(state, port, {"C:\\dropped.txt"});
          NewListCommand(state, port);
          HandleEntryListKey(state, port, 83, kModifierCtrl);
        });
      }
      run.run(state, port, temp);
      // A job that never pumped would pass the next check with 0 equal to 0, so at least one pump
      // is required.
      EXPECT_GT(pumps, 0);
      EXPECT_EQ(busyPumps, pumps);
      EXPECT_EQ(state.RunningJob, Job::None);
      EXPECT_FALSE(state.Busy());
      if (!interfere) {
        names = Names(state);
        listPath = state.CurrentListPath;
        modified = state.ListModified();
        continue;
      }
      EXPECT_EQ(Names(state), names);
      EXPECT_EQ(state.CurrentListPath, listPath);
      EXPECT_EQ(state.ListModified(), modified);
      EXPECT_TRUE(port.openedWindows.empty());
      int refusals = 0;
      // Counts by text because a job may show messages of its own as well. Five pumps, for
      // example, must give 15 refusals.
      for (const testing::RecordedMessage& message : port.messages) {
        if (message.text == "正在处理中，请稍后再试。") ++refusals;
      }
      EXPECT_EQ(refusals, 3 * pumps);
    }
  }
}

TEST(JobTest, EveryJobIsBusy) {
  AppState state;
  EXPECT_FALSE(state.Busy());
  for (Job job : kJobs) {
    state.RunningJob = job;
    EXPECT_TRUE(state.Busy()) << static_cast<int>(job);
  }
}

// Closing keeps its way during a job; a Yes to its question cannot save in the middle
// of the job, so the window stays and the list is written by no one.
TEST(JobTest, CloseQuestionDuringAJobCannotSave) {
  TempFolder temp;
  AppState state;
  AddRows(state, {"row0"});
  testing::MakeUnsavedEdit(state);
  state.CurrentListPath = temp.Write("list.xml", "old");
  state.RunningJob = Job::ReplaceAll;
  FakeUiPort port;
  port.answers = {true};
  // The Yes leads to a save attempt, which the running job refuses. messages[0] is therefore the
  // question and messages[1] the refusal, and false keeps the window open.
  EXPECT_FALSE(MayCloseMainWindow(state, port));
  ASSERT_EQ(port.messages.size(), 2u);
  EXPECT_EQ(port.messages[1].text, "正在处理中，请稍后再试。");
  EXPECT_EQ(ReadBytes(state.CurrentListPath), "old");
  // The job is still marked as running, yet No lets the window close, because it asks for no save
  // that could be refused.
  port.answers = {false};
  EXPECT_TRUE(MayCloseMainWindow(state, port));
}

}  // namespace
}  // namespace tarvelo
