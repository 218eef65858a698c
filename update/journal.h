// The journal of a switch: every step, written whole and flushed before the first file
// moves, so that a run stopped anywhere can be finished or undone by the next one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

enum class StepKind {
  Replace,       // the old file at target (if any) goes to the backup name, the staged file takes its place
  Remove,        // the file at target goes to the backup name
  MakeFolder,    // a folder the new release needs and the old one had not
  RemoveFolder,  // a folder of the old release, emptied by the removals, where the new one has a file
};

// Targets are relative to the install folder, in the platform's form; staged and backup
// names are bare file names in the run's staging and backup folders.
struct SwitchStep {
  StepKind kind = StepKind::Replace;
  std::string target;
  std::string staged;
  std::string backup;
  // What the staged file was checked to be, so a recovery can check it again.
  std::string digest;
  int64_t size = 0;
  bool operator==(const SwitchStep&) const = default;
};

struct Journal {
  std::string run;  // the run whose staging and backup folders the steps use
  std::vector<SwitchStep> steps;
  bool operator==(const Journal&) const = default;
};

// One line per step, fields separated by tabs (no safe name holds a control character),
// then a closing line, so a journal cut short is never taken for a whole one.
std::string EncodeJournal(const Journal& journal);
// Only a whole journal whose every name is safe: a target inside the folder (a safe list
// name outside the state folder, or one of the state folder's own files), bare staged
// and backup names, and a run name of letters and digits. The first format's journal
// (no run line) is read too, with an empty run.
std::optional<Journal> DecodeJournal(std::string_view text);

}  // namespace tarvelo
