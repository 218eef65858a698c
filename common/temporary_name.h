// Names for files written beside another before they take its place.
#pragma once

#include <string>

namespace tarvelo {

// The longest file name (one path component) the file systems take: 255 bytes on
// Linux, 255 UTF-16 units on Windows (never more units than UTF-8 bytes).
inline constexpr size_t kMaxFileNameLength = 255;

// A fresh name in path's folder: path's own name, ".tarvelo-", a random number and
// ".tmp". A name too long for that suffix is cut (at a character's start) so the result
// stays within kMaxFileNameLength; the random number keeps it apart from its neighbours,
// and the caller creates it exclusively.
std::string TemporaryNameBeside(const std::string& path);

}  // namespace tarvelo
