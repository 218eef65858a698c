/*
 * Cuts the path after its last '/' first, so a dot in a folder name, as in a.b/list, is not taken
 * for the file's.
 */
#include "listfile/list_extension.h"

#include "common/text.h"

namespace tarvelo {

std::string ListFileExtension(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  return ToAsciiLower(GetExtension(path));
}

}  // namespace tarvelo
