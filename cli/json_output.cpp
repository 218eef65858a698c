#include "cli/json_output.h"

namespace tarvelo::cli {

JsonValue FindingJson(std::string_view kind, const std::string& name) {
  return {{"kind", kind}, {"name", name}};
}

}  // namespace tarvelo::cli
