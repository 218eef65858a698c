// The journal of a switch: every step, written whole and flushed before the first file
// moves, so that a run stopped anywhere can be finished or undone by the next one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

enum class StepKind { Replace, Remove };

// Replace: the old file at target (if any) goes to the backup name, the staged file takes
// its place. Remove: the file at target goes to the backup name. Targets are relative to
// the install folder, in the platform's form; staged and backup names are bare file names
// in the staging and backup folders.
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

// One line per step, fields separated by tabs (no safe name holds a control character),
// then a closing line, so a journal cut short is never taken for a whole one.
std::string EncodeJournal(const std::vector<SwitchStep>& steps);
std::optional<std::vector<SwitchStep>> DecodeJournal(std::string_view text);

}  // namespace tarvelo
