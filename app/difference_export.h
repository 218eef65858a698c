// 导出 of a window of differences: what the report's exportText makes, written to a file
// the user names.
#pragma once

#include "model/difference_report.h"
#include "model/ui_port.h"

namespace tarvelo {

// Asks for the file with the report's proposed name, writes it whole or not at all, and
// says which, as the other exports do. Nothing when the report has no export.
void ExportDifferencesCommand(const DifferenceReport& report, UiPort& port);

}  // namespace tarvelo
