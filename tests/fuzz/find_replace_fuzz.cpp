// Find and replace against the slow reference: FindText from every start, ReplaceAllText,
// and the replace command over a small list. Input: flags (bit 0 case-sensitive), then
// the pattern, the replacement and the text, one a line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/app_state.h"
#include "common/text.h"
#include "tests/fake_ui_port.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/reference_text.h"
#include "tools/find_replace.h"

using namespace tarvelo;
using namespace tarvelo::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input = SplitFuzzInput(data, size, 3);
  const bool caseSensitive = input.flags & 1;
  const std::string_view pattern = input.fields[0], replacement = input.fields[1], text = input.fields[2];

  for (size_t from = 0; from <= text.size() + 1; ++from) {
    FUZZ_CHECK(FindText(text, pattern, caseSensitive, from) == ReferenceFind(text, pattern, caseSensitive, from));
  }
  const std::string replaced = ReplaceAllText(text, pattern, replacement, caseSensitive);
  FUZZ_CHECK(replaced == ReferenceReplace(text, pattern, replacement, caseSensitive));
  FUZZ_CHECK(FileNameMatches(text, pattern, caseSensitive) ==
             (pattern.empty() ? !text.empty() : ReferenceFind(text, pattern, caseSensitive, 0) != std::string_view::npos));

  // The command: every matching row replaced, the others untouched, rows kept in order.
  AppState state;
  const std::string names[] = {std::string(text), std::string(pattern), std::string(text) + std::string(pattern), ""};
  for (const std::string& name : names) state.entries.AppendEntry({name, "", 0, "0 B", false});
  FindReplaceSettings settings;
  settings.currentTab = kReplaceTab;
  settings.replaceTab = {std::string(pattern), caseSensitive, false};
  settings.replacementText = std::string(replacement);
  testing::FakeUiPort port;
  ReplaceMatches(state, port, settings, /*allRows=*/true, port);
  FUZZ_CHECK(state.entries.RowCount() == 4);
  for (int row = 0; row < 4; ++row) {
    const std::string& before = names[row];
    const std::string expected =
        FileNameMatches(before, pattern, caseSensitive) ? ReferenceReplace(before, pattern, replacement, caseSensitive)
                                                        : before;
    FUZZ_CHECK(state.entries.CellText(row, kColumnFileName) == expected);
  }
  return 0;
}
