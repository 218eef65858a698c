#include "update/journal.h"

#include <charconv>

#include "common/file_system.h"
#include "common/safe_list_name.h"
#include "update/state_folder.h"

namespace tarvelo {
namespace {

constexpr std::string_view kFirstLine = "tarvelo update journal 2";
constexpr std::string_view kFirstFormatLine = "tarvelo update journal 1";
constexpr std::string_view kRunField = "run";
constexpr std::string_view kLastLine = "end";

// Keeps empty fields and returns at least one, so fields[0] exists even for an empty line. The
// views point into the caller's text.
std::vector<std::string_view> Split(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    size_t stop = line.find(separator, start);
    fields.push_back(line.substr(start, stop - start));
    if (stop == std::string_view::npos) return fields;
    start = stop + 1;
  }
}

bool IsBareName(std::string_view name) {
  return IsSafeListName(name) && name.find_first_of("/\\") == std::string_view::npos;
}

bool IsTarget(std::string_view target, StepKind kind) {
  if (IsStateFileTarget(target)) return kind == StepKind::Replace || kind == StepKind::Remove;
  return IsSafeListName(target) && !IsInsideStateFolder(target);
}

std::optional<SwitchStep> DecodeStep(std::string_view line) {
  std::vector<std::string_view> fields = Split(line, '\t');
  SwitchStep step;
  if (fields[0] == "remove" && fields.size() == 3) {
    step.kind = StepKind::Remove;
    step.target = fields[1];
    step.backup = fields[2];
  } else if (fields[0] == "replace" && fields.size() == 6) {
    step.target = fields[1];
    step.staged = fields[2];
    step.backup = fields[3];
    step.digest = fields[4];
    auto [stop, error] = std::from_chars(fields[5].data(), fields[5].data() + fields[5].size(), step.size);
    if (error != std::errc() || stop != fields[5].data() + fields[5].size() || step.size < 0) return std::nullopt;
    if (!IsBareName(step.staged)) return std::nullopt;
  } else if ((fields[0] == "mkdir" || fields[0] == "rmdir") && fields.size() == 2) {
    step.kind = fields[0] == "mkdir" ? StepKind::MakeFolder : StepKind::RemoveFolder;
    step.target = fields[1];
    return IsTarget(step.target, step.kind) ? std::optional(step) : std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!IsTarget(step.target, step.kind) || !IsBareName(step.backup)) return std::nullopt;
  return step;
}

bool IsRunName(std::string_view run) {
  if (run.empty() || run.size() > 64) return false;
  for (char c : run) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

}  // namespace

std::string EncodeJournal(const Journal& journal) {
  std::string text = std::string(kFirstLine) + '\n' + std::string(kRunField) + '\t' + journal.run + '\n';
  for (const SwitchStep& step : journal.steps) {
    switch (step.kind) {
      case StepKind::Remove: text += "remove\t" + step.target + '\t' + step.backup + '\n'; break;
      case StepKind::Replace:
        text += "replace\t" + step.target + '\t' + step.staged + '\t' + step.backup + '\t' + step.digest + '\t' +
                std::to_string(step.size) + '\n';
        break;
      case StepKind::MakeFolder: text += "mkdir\t" + step.target + '\n'; break;
      case StepKind::RemoveFolder: text += "rmdir\t" + step.target + '\n'; break;
    }
  }
  return text + std::string(kLastLine) + '\n';
}

std::optional<Journal> DecodeJournal(std::string_view text) {
  std::vector<std::string_view> lines = Split(text, '\n');
  // The closing line, then the empty text after its line break.
  if (lines.size() < 3 || lines.back() != "" || lines[lines.size() - 2] != kLastLine) return std::nullopt;
  Journal journal;
  size_t first = 1;
  if (lines[0] == kFirstLine) {
    const std::vector<std::string_view> run = Split(lines[1], '\t');
    if (lines.size() < 4 || run.size() != 2 || run[0] != kRunField || !IsRunName(run[1])) return std::nullopt;
    journal.run = run[1];
    first = 2;
  } else if (lines[0] != kFirstFormatLine) {
    return std::nullopt;
  }
  for (size_t i = first; i + 2 < lines.size(); ++i) {
    std::optional<SwitchStep> step = DecodeStep(lines[i]);
    if (!step) return std::nullopt;
    journal.steps.push_back(std::move(*step));
  }
  return journal;
}

}  // namespace tarvelo
