// 撤销 of a 全部替换 that changed 1,000,000 names, beside the replace itself, and the
// memory the history holds for it against the bytes of the names it changed.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "model/app_state.h"
#include "tests/fake_ui_port.h"
#include "tools/find_replace.h"

namespace {

using tarvelo::AppState;
using tarvelo::testing::FakeUiPort;

constexpr int kRows = 1000000;

void FillList(AppState& state) {
  state.entries.DeleteAllRows();
  // Steps recorded in an earlier round would otherwise still hold memory and distort the heap
  // figures taken below.
  state.entries.ClearHistory();
  state.entries.Reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    // "bin\" takes 4 characters, so "Module" always stands at offset 4 with length 6, which the
    // undo benchmark's direct renaming relies on.
    state.entries.AppendEntry({"bin\\Module" + std::to_string(i % 97) + "\\file_" + std::to_string(i) + ".dll",
                               "0123456789ABCDEF0123456789ABCDEF", i, ""});
  }
}

tarvelo::FindReplaceSettings Renaming() {
  tarvelo::FindReplaceSettings settings;
  settings.replaceTab.searchText = "module";
  settings.replacementText = "component";
  return settings;
}

// Bytes in blocks that malloc has handed out, a glibc figure. Only differences between two
// readings mean anything here.
size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_ReplaceAllMillion(benchmark::State& bench) {
  AppState state;
  for (auto _ : bench) {
    bench.PauseTiming();
    FillList(state);
    FakeUiPort port;
    bench.ResumeTiming();
    tarvelo::ReplaceMatches(state, port, Renaming(), true, port);
  }
}
BENCHMARK(BM_ReplaceAllMillion)->Unit(benchmark::kMillisecond);

void BM_UndoReplaceAllMillion(benchmark::State& bench) {
  AppState state;
  double journalBytes = 0;
  double changedNameBytes = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    // The same renaming once outside any step, so the history's own bytes are the
    // difference between the two.
    FillList(state);
    size_t start = HeapInUse();
    for (int row = 0; row < kRows; ++row) {
      std::string name = state.entries.CellText(row, tarvelo::kColumnFileName);
      // Offset 4, length 6 is "Module", so this gives the names that replacing "module" by
      // "component" is meant to give.
      name.replace(4, 6, "component");
      state.entries.SetCellText(row, tarvelo::kColumnFileName, name);
    }
    const size_t withoutHistory = HeapInUse() - start;
    FillList(state);
    // Reset each round, so the counter describes one replace and not the sum over all rounds.
    changedNameBytes = 0;
    // Summed before the replace, so these are the old names' bytes: row 0, bin\Module0\file_0.dll,
    // adds 22.
    for (const tarvelo::FileEntry& row : state.entries.Rows()) changedNameBytes += row.FileName.size();
    start = HeapInUse();
    FakeUiPort port;
    tarvelo::ReplaceMatches(state, port, Renaming(), true, port);
    // Both sides become double before the subtraction, because a size_t difference would wrap
    // round if the plain renaming had grown the heap more.
    journalBytes = static_cast<double>(HeapInUse() - start) - static_cast<double>(withoutHistory);
    std::string status;
    bench.ResumeTiming();
    // Only the undo is timed; the fills, the plain renaming and the replace all run while the
    // clock is paused.
    state.entries.Undo(status);
  }
  // The counters hold the last round's values.
  bench.counters["journal_MB"] = journalBytes / 1e6;
  bench.counters["changed_names_MB"] = changedNameBytes / 1e6;
  bench.counters["journal_per_name_byte"] = journalBytes / changedNameBytes;
}
BENCHMARK(BM_UndoReplaceAllMillion)->Unit(benchmark::kMillisecond);

}  // namespace
