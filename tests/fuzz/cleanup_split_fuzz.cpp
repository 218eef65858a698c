// The cleanup's extension list and its use by a cleanup run. Input: flags (bit 0 keep
// mode), then the extension list and file names, one a line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/app_state.h"
#include "tests/fake_ui_port.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/reference_text.h"
#include "tools/cleanup.h"

using namespace tarvelo;
using namespace tarvelo::fuzzing;

namespace {

bool Listed(const std::string& name, const std::vector<std::string>& entries) {
  const std::string extension = ReferenceExtension(name);
  for (const std::string& entry : entries) {
    if (ReferenceEqualsIgnoringCase(entry, extension)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input = SplitFuzzInput(data, size, 2);
  const std::string_view listText = input.fields[0];
  const std::vector<std::string> entries = SplitExtensionList(listText);

  // The pieces put back together give the text, less one final ';'.
  std::string joined;
  for (size_t i = 0; i < entries.size(); ++i) {
    FUZZ_CHECK(entries[i].find(';') == std::string::npos);
    if (i > 0) joined += ';';
    joined += entries[i];
  }
  if (listText.ends_with(';')) joined += ';';
  FUZZ_CHECK(joined == listText);

  std::vector<std::string> names;
  for (std::string_view rest = input.fields[1]; !rest.empty();) {
    size_t newline = rest.find('\n');
    names.emplace_back(rest.substr(0, newline));
    if (newline == std::string_view::npos) break;
    rest.remove_prefix(newline + 1);
  }

  AppState state;
  for (const std::string& name : names) state.entries.AppendEntry({name, "", 0, "0 B", false});
  CleanupSettings settings;
  settings.mode = (input.flags & 1) ? CleanupMode::Keep : CleanupMode::Delete;
  (settings.mode == CleanupMode::Keep ? settings.keepList : settings.deleteList) = std::string(listText);
  testing::FakeUiPort port;
  RunCleanup(state, port, settings, port);

  // Exactly the rows the mode keeps remain, in their order.
  std::vector<std::string> expected;
  if (entries.empty()) {
    expected = names;
  } else {
    for (const std::string& name : names) {
      if (Listed(name, entries) == (settings.mode == CleanupMode::Keep)) expected.push_back(name);
    }
  }
  FUZZ_CHECK(state.entries.RowCount() == static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    FUZZ_CHECK(state.entries.CellText(static_cast<int>(i), kColumnFileName) == expected[i]);
  }
  FUZZ_CHECK(state.RunningJob == Job::None);
  return 0;
}
