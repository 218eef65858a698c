/*
 * Saves the text a report's exportText makes to a file chosen in a dialog, then shows the outcome
 * and the path over the differences window.
 */
#include "app/difference_export.h"

#include <string>

#include "app/list_file_steps.h"
#include "common/file_system.h"

namespace tarvelo {

void ExportDifferencesCommand(const DifferenceReport& report, UiPort& port) {
  if (!report.exportText) return;
  SaveDialogRequest request;
  request.owner = WindowId::Differences;
  request.initialFolder = GetExecutableFolder();
  request.title = "保存文件";
  request.defaultName = report.exportName;
  request.filter = "JSON文件|*.json";
  request.keepFolder = false;
  const std::string path = port.ShowSaveFileDialog(request);
  if (path.empty()) return;
  // The export text is made only once a path is chosen, so a cancelled dialog costs no formatting.
  if (WriteFileReplacing(path, report.exportText())) {
    port.ShowMessage(WindowId::Differences, "保存成功！\r\n" + path, "提示", MessageIcon::Information);
  } else {
    port.ShowMessage(WindowId::Differences, std::string(kListSaveFailed) + "\r\n" + path, "提示",
                     MessageIcon::Error);
  }
}

}  // namespace tarvelo
