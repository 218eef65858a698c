/*
 * Copies an embedded VF.dll image to disk: the command gets a path from the UI, hands it to the
 * writer and turns the returned optional into a message box.
 */
#include "companion/export_library_command.h"

#include <string_view>

#include "common/file_system.h"
#include "companion/library_image.h"

namespace tarvelo {

std::optional<FileWriteError> WriteLibraryImageOrWhy(const std::string& path, LibraryArchitecture architecture) {
  std::span<const unsigned char> image = architecture == LibraryArchitecture::X64 ? LibraryImageX64() : LibraryImage();
  // The explicit size keeps zero bytes inside the image from ending the view early.
  return WriteFileReplacingOrWhy(
      path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

void ExportLibraryCommand(AppState& /*state*/, UiPort& ui) {
  SaveDialogRequest request;
  request.owner = WindowId::Main;
  request.initialFolder = GetExecutableFolder();
  request.title = "保存VF.dll文件";
  request.defaultName = "VF.dll";
  request.filter = "Windows动态链接库文件|*.dll";
  std::string path = ui.ShowSaveFileDialog(request);
  if (path.empty()) return;

  // An empty optional means success, hence the negation; with no architecture given, the X86
  // default is written.
  if (!WriteLibraryImageOrWhy(path)) {
    ui.ShowMessage(WindowId::Main, "导出成功！\r\n" + path, "提示", MessageIcon::Information);
  } else {
    ui.ShowMessage(WindowId::Main, "导出失败！\r\n" + path, "错误", MessageIcon::Error);
  }
}

}  // namespace tarvelo
