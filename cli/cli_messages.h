// The CLI's English words for the core's results, and the one shape of its messages:
// "tarvelo-cli COMMAND: what PATH: why", where why is the system's reason when it gave one.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "common/file_system.h"
#include "listfile/list_formats.h"

namespace tarvelo::cli {

// How the messages name the standard streams, which "-" stands for.
inline constexpr std::string_view kStandardInputName = "standard input";
inline constexpr std::string_view kStandardOutputName = "standard output";

// E.g. "cannot open a.xml: No such file or directory", "a.json is not a list: it has no
// \"data\" array of rows".
std::string ListReadProblem(const ListReadError& error, std::string_view path);
std::string ListWriteProblem(const ListWriteError& error, std::string_view path);
std::string FileReadProblem(const FileReadError& error, std::string_view path);
std::string FileWriteProblem(const FileWriteError& error, std::string_view path);
// Why path cannot be opened for reading, asked of the system again where a failure's
// reason was not kept (a digest of many files, a walk's source).
std::string OpenProblem(const std::string& path);
// The reason alone, for messages that name a file in their own way ("the secret key K").
std::string OpenReason(const std::string& path);

// The list formats as the CLI's texts name them, in the table's order and joined as
// prose joins a list ("xml, json, csv or txt"): every format or only those read; their
// extensions, each after prefix (".xml"), or their names ("XML or JSON").
enum class ListedFormats { All, Read };
std::string FormatExtensions(ListedFormats which, std::string_view prefix = {}, std::string_view lastJoint = " or ");
std::string FormatNames(ListedFormats which);

// Writes "tarvelo-cli COMMAND: PROBLEM" and a line break to err.
void ReportProblem(std::ostream& err, std::string_view command, std::string_view problem);

}  // namespace tarvelo::cli
