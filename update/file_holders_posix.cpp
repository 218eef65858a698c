/*
 * Answers with an empty list whatever the path.
 */
#include "update/file_holders.h"

namespace tarvelo {

std::vector<std::string> ProgramsHoldingFile(const std::string&) { return {}; }

}  // namespace tarvelo
