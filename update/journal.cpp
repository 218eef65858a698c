/*
 * Turns the steps of a switch into text and back. EncodeJournal writes them in the order of the
 * vector, and DecodeJournal cuts the text into lines and hands each middle line to DecodeStep.
 * Decoding is all or nothing: one line that does not fit gives up the whole text, so a caller gets
 * the complete sequence or none of it. Both directions rely on the same field order and must
 * change together.
 */
#include "update/journal.h"

#include <charconv>

namespace tarvelo {
namespace {

constexpr std::string_view kFirstLine = "tarvelo update journal 1";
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
    // from_chars stops at the first character that is no digit, so the end pointer is compared
    // too: "12x" is refused, as is a number too large for int64_t.
    auto [stop, error] = std::from_chars(fields[5].data(), fields[5].data() + fields[5].size(), step.size);
    if (error != std::errc() || stop != fields[5].data() + fields[5].size() || step.size < 0) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (step.target.empty() || step.backup.empty() || (step.kind == StepKind::Replace && step.staged.empty())) {
    return std::nullopt;
  }
  return step;
}

}  // namespace

std::string EncodeJournal(const std::vector<SwitchStep>& steps) {
  std::string text = std::string(kFirstLine) + '\n';
  for (const SwitchStep& step : steps) {
    if (step.kind == StepKind::Remove) {
      text += "remove\t" + step.target + '\t' + step.backup + '\n';
    } else {
      text += "replace\t" + step.target + '\t' + step.staged + '\t' + step.backup + '\t' + step.digest + '\t' +
              std::to_string(step.size) + '\n';
    }
  }
  return text + std::string(kLastLine) + '\n';
}

std::optional<std::vector<SwitchStep>> DecodeJournal(std::string_view text) {
  std::vector<std::string_view> lines = Split(text, '\n');
  // The closing line, then the empty text after its line break.
  if (lines.size() < 3 || lines[0] != kFirstLine || lines.back() != "" || lines[lines.size() - 2] != kLastLine) {
    return std::nullopt;
  }
  std::vector<SwitchStep> steps;
  // Skips the first line and the last two. One step gives 4 lines, so only i = 1 is decoded; no
  // steps give 3 lines and an empty vector.
  for (size_t i = 1; i + 2 < lines.size(); ++i) {
    std::optional<SwitchStep> step = DecodeStep(lines[i]);
    if (!step) return std::nullopt;
    steps.push_back(std::move(*step));
  }
  return steps;
}

}  // namespace tarvelo
