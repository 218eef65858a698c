// What tarvelo-cli --version prints, so a bug report or a build log names the build.
#pragma once

#include <string>

namespace tarvelo::cli {

// Lines: "tarvelo-cli VERSION", then "commit: ", "platform: ", "MD5: " (the path in use)
// and "signing: " (built in, or not built in), each ended by a line break.
std::string VersionText();

// Whether this build holds the signing commands; defined beside them, or beside the
// note that answers them in a build without libsodium.
bool SigningBuiltIn();

}  // namespace tarvelo::cli
