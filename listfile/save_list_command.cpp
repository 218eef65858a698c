#include "listfile/save_list_command.h"

#include <string>

#include "common/file_system.h"
#include "common/text.h"
#include "listfile/list_formats.h"
#include "model/job.h"

namespace tarvelo {
namespace {

bool IsSameFile(const std::string& a, const std::string& b) {
#ifdef _WIN32
  return EqualsIgnoringAsciiCase(a, b);
#else
  return a == b;
#endif
}

std::string ChooseSaveTarget(UiPort& port) {
  SaveDialogRequest request;
  request.owner = WindowId::Main;
  request.initialFolder = GetExecutableFolder();
  request.title = "保存文件";
  request.defaultName = "UpdateListData.xml";
  request.filter = "XML文件|*.xml|文本文档|*.txt|JSON文件|*.json|CSV文件|*.csv";
  request.filterIndex = 1;
  request.keepFolder = false;
  return port.ShowSaveFileDialog(request);
}

}  // namespace

void SaveListCommand(AppState& state, UiPort& port) {
  if (RefuseWhileBusy(state, port, WindowId::Main)) return;
  JobScope job(state, Job::Save);
  std::string target = state.CurrentListPath;
  if (target.empty() || state.SaveAsRequested) target = ChooseSaveTarget(port);
  state.SaveAsRequested = false;

  // Any existing file but the list's own is replaced only when the user agrees, also
  // after Save As on a list that has a file.
  if (!target.empty() && PathExists(target) && !IsSameFile(target, state.CurrentListPath) &&
      !port.AskYesNo(WindowId::Main, "文件" + target + "已存在，是否覆盖？", "覆盖文件", MessageIcon::Warning)) {
    return;
  }

  if (const ListFormatRule* rule = FindListFormat(target)) rule->save(state, port, target);
  port.SetStatusText("");
}

void SaveListAsCommand(AppState& state, UiPort& port) {
  // Before the flag: a refused Save As must not turn the next Save into one.
  if (RefuseWhileBusy(state, port, WindowId::Main)) return;
  state.SaveAsRequested = true;
  SaveListCommand(state, port);
}

}  // namespace tarvelo
