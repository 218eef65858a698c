/*
 * Settles which file the list goes to, then writes it in the format that file's extension selects.
 * The Save commands meet in SaveListNamingFile, which holds the job, picks the target and asks
 * about overwriting, while SaveListFile does the writing and reports it. Save As differs from Save
 * by SaveAsRequested alone, a flag in the shared state that is set just before the common path and
 * cleared within it.
 */
#include "app/save_list_command.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/list_file_steps.h"
#include "common/file_system.h"
#include "listfile/list_formats.h"
#include "model/job.h"

namespace tarvelo {
namespace {

// "XML文件|*.xml|文本文档|*.txt|…": every format, in the save dialog's order.
std::string SaveFilter() {
  // Pointers are sorted, so the rule table itself keeps its order.
  std::vector<const ListFormatRule*> rules;
  for (const ListFormatRule& rule : ListFormats()) rules.push_back(&rule);
  std::sort(rules.begin(), rules.end(), [](const ListFormatRule* a, const ListFormatRule* b) {
    return a->saveFilterPosition < b->saveFilterPosition;
  });
  std::string filter;
  for (const ListFormatRule* rule : rules) {
    if (!filter.empty()) filter += '|';
    filter.append(rule->saveFilterName).append("|*.").append(rule->extension);
  }
  return filter;
}

std::string ChooseSaveTarget(UiPort& port) {
  SaveDialogRequest request;
  request.owner = WindowId::Main;
  request.initialFolder = GetExecutableFolder();
  request.title = "保存文件";
  request.defaultName = "UpdateListData.xml";
  request.filter = SaveFilter();
  request.filterIndex = 1;
  request.keepFolder = false;
  return port.ShowSaveFileDialog(request);
}

}  // namespace

std::string SaveListNamingFile(AppState& state, UiPort& port) {
  if (RefuseWhileBusy(state, port, WindowId::Main)) return {};
  JobScope job(state, Job::Save);
  std::string target = state.CurrentListPath;
  if (target.empty() || state.SaveAsRequested) target = ChooseSaveTarget(port);
  // Cleared as soon as it has been used, so a cancelled dialog does not make the next plain Save
  // ask for a file.
  state.SaveAsRequested = false;

  // Any existing file but the list's own is replaced only when the user agrees, also
  // after Save As on a list that has a file.
  if (!target.empty() && PathExists(target) && !IsSamePathText(target, state.CurrentListPath) &&
      !port.AskYesNo(WindowId::Main, "文件" + target + "已存在，是否覆盖？", "覆盖文件", MessageIcon::Warning)) {
    return {};
  }

  const bool written = SaveListFile(state, port, target);
  port.SetStatusText("");
  return written ? target : std::string();
}

void SaveListCommand(AppState& state, UiPort& port) { SaveListNamingFile(state, port); }

void SaveListAsCommand(AppState& state, UiPort& port) {
  // Before the flag: a refused Save As must not turn the next Save into one.
  if (RefuseWhileBusy(state, port, WindowId::Main)) return;
  state.SaveAsRequested = true;
  SaveListCommand(state, port);
}

bool SaveListFile(AppState& state, UiPort& port, const std::string& path) {
  const ListFormatRule* rule = FindListFormat(path);
  if (!rule) return false;
  switch (rule->format) {
    case ListFormat::Xml:
    case ListFormat::Json:
      // Without rows to save nothing is written, and no outcome is reported from here.
      if (std::optional<EntryList> rows = VisitRowsToSave(state, port)) {
        // WriteListFile gives an error or nothing, hence the negation: no error means written.
        const bool written = !WriteListFile(path, *rows, {});
        ReportListSave(state, port, path, written);
        return written;
      }
      return false;
    case ListFormat::Csv: {
      const bool written = !WriteListFile(path, state.entries, {});
      ReportListSave(state, port, path, written);
      return written;
    }
    // Opening the window writes nothing yet, so this counts as not written and SaveListNamingFile
    // names no file to its caller.
    case ListFormat::Text: port.OpenWindow(WindowId::TextExport); return false;
  }
  return false;
}

}  // namespace tarvelo
