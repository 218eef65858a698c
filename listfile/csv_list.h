// The CSV list file: GBK, no header, one line of three quoted fields per row.
#pragma once

#include <optional>
#include <string>

#include "model/app_state.h"
#include "model/entry_list.h"
#include "model/ui_port.h"

namespace tarvelo {

// Lines joined by CR LF, none after the last; a double quote inside a field is doubled.
// nullopt when a text holds a character GBK cannot, rather than writing a wrong name.
std::optional<std::string> FormatCsvList(const EntryList& entries);

// No status text and no pumps: the file is built and written in one go.
void WriteCsvList(AppState& state, UiPort& ui, const std::string& path);

}  // namespace tarvelo
