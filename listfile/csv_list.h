// The CSV list file: GBK, no header, one line of three quoted fields per row.
#pragma once

#include <optional>
#include <string>

#include "model/entry_list.h"

namespace tarvelo {

// Lines joined by CR LF, none after the last; a double quote inside a field is doubled.
// nullopt when a text holds a character GBK cannot, rather than writing a wrong name.
std::optional<std::string> FormatCsvList(const EntryList& entries);

}  // namespace tarvelo
