// The complete files of the companion library VF.dll, compiled into the tool and the CLI
// so they can write them out. Never interpreted, only copied.
#pragma once

#include <span>

namespace tarvelo {

// The i686 build: the VF.dll of 32-bit updaters, the one 导出DLL文件 writes.
std::span<const unsigned char> LibraryImage();
// The x86_64 build of the same source, for 64-bit updaters (the zip's x64\VF.dll).
std::span<const unsigned char> LibraryImageX64();

}  // namespace tarvelo
