// Reading and writing list files for the CLI commands, by the formats' table as the
// tool's open and save commands do; what went wrong goes to the error stream in the
// CLI's words, after the command's name. "-" is standard input where a list is read and
// standard output where one is written.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "cli/command_line.h"
#include "model/entry_list.h"

namespace tarvelo::cli {

inline constexpr std::string_view kStandardStream = "-";

// Where a command writes its list: a file in the format its extension names, or standard
// output in the format --format names, XML unless it names one.
struct ListOutput {
  std::string path;                         // "-" for standard output
  std::optional<std::string> formatName;    // --format: a format's extension
  std::optional<std::string> templateText;  // --template, for text only
};

CliOption FormatOption(ListOutput& output);
CliOption TemplateOption(ListOutput& output);

// The usage errors of an output, found before any work: a format that neither the
// extension nor --format names, --format for a file (whose extension names its format),
// --template for a format other than text. False after the message.
bool CheckListOutput(const ListOutput& output, std::string_view command, std::ostream& err);

// Whether the output can be written, asked before the work that makes the list: it is
// no folder and its folder takes a new file. False after the message.
bool ProbeListOutput(const ListOutput& output, std::string_view command, std::ostream& err);

// Writes the rows; a file is replaced only when everything was written. False after the
// message.
bool WriteListOutput(const ListOutput& output, const EntryList& entries, std::string_view command,
                     CliContext& context);

// Reads a list (in a format that is read; from standard input in the one its first
// character names) into entries, emptied first. Only update lists are taken: another
// document of the format is refused as well as a damaged one. False after the message.
bool ReadListFile(const std::string& path, EntryList& entries, std::string_view command, CliContext& context);

}  // namespace tarvelo::cli
