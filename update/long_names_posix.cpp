/*
 * Answers every path with a default result, whose `own` is true.
 */
#include "update/long_names.h"

namespace tarvelo {

LongNameCheck NamesItsOwnLongName(const std::string&, const std::string&) { return {}; }

}  // namespace tarvelo
