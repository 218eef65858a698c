// The complete file of the companion library VF.dll (the i686 build), compiled into the
// tool and the CLI so they can write it out. Never interpreted, only copied.
#pragma once

#include <span>

namespace tarvelo {

std::span<const unsigned char> LibraryImage();

}  // namespace tarvelo
