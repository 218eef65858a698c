// Secret key files: readable by their owner only from the first byte on.
#pragma once

#include <string>
#include <string_view>

namespace tarvelo::signing {

// Writes to a temporary file (mode 0600) beside the target and replaces the target only
// when everything was written; on failure the old file is left as it was.
bool WritePrivateFile(const std::string& path, std::string_view bytes);

}  // namespace tarvelo::signing
