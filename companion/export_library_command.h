// 导出DLL文件: writes the companion library VF.dll where the user chooses.
#pragma once

#include <optional>
#include <string>

#include "common/file_system.h"

#include "model/app_state.h"
#include "model/ui_port.h"

namespace tarvelo {

// Asks for a path, writes the library image there (an existing file is replaced without
// a question) and reports the outcome. The list and the program state stay untouched.
void ExportLibraryCommand(AppState& state, UiPort& ui);

// Which of the two builds of VF.dll: for 32-bit updaters, or for 64-bit ones.
enum class LibraryArchitecture { X86, X64 };

// Writes that library image to path; the target is replaced only once the whole image
// is written, so a failure leaves the old file (or nothing) behind. nullopt when written.
std::optional<FileWriteError> WriteLibraryImageOrWhy(const std::string& path,
                                                    LibraryArchitecture architecture = LibraryArchitecture::X86);

}  // namespace tarvelo
