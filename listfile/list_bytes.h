// What a list format's writer makes of the rows.
#pragma once

#include <optional>
#include <string>

namespace tarvelo {

// A line of a text export that GBK cannot hold: the user has to rename what its row names.
struct UnencodableLine {
  int row;           // from 0
  std::string text;  // UTF-8
};

// The file's bytes; none when a row's text cannot be written in the format's encoding,
// and then, for a text export, its first line that cannot.
struct ListBytes {
  std::optional<std::string> bytes;
  std::optional<UnencodableLine> unencodable = std::nullopt;
};

}  // namespace tarvelo
