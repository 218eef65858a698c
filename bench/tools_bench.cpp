// 全部替换 and an advanced cleanup over 100,000 rows on the fake port, beside the load
// of the same list from an XML file that they are measured against.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "model/app_state.h"
#include "common/file_system.h"
#include "app/open_list_command.h"
#include "listfile/xml_list.h"
#include "tests/fake_ui_port.h"
#include "tools/cleanup.h"
#include "tools/find_replace.h"

namespace {

using tarvelo::AppState;
using tarvelo::testing::FakeUiPort;

constexpr int kRows = 100000;

// A release tree: every third name has a temporary extension, every name a folder
// that the replace renames.
void FillList(AppState& state) {
  // One AppState serves every iteration, so rows left from the previous round would pile up and
  // change the work measured.
  state.entries.DeleteAllRows();
  state.entries.Reserve(kRows);
  static const char* const kExtensions[] = {".dll", ".log", ".exe", ".tmp", ".pak", ".ini"};
  for (int i = 0; i < kRows; ++i) {
    // i % 6 picks the extension and i % 97 the folder: row 100 becomes bin\Module3\file_100.pak.
    std::string name = "bin\\Module" + std::to_string(i % 97) + "\\file_" + std::to_string(i) + kExtensions[i % 6];
    // Sizes stay in 0 to 49,999,999: row 10,000 gets 79,190,000 % 50,000,000 = 29,190,000. The
    // product is taken in 64 bits, because an int would overflow past row 271,181 if kRows were
    // raised.
    state.entries.AppendEntry({std::move(name), "0123456789ABCDEF0123456789ABCDEF", int64_t{i} * 7919 % 50000000, ""});
  }
}

void BM_ReplaceAll(benchmark::State& bench) {
  AppState state;
  tarvelo::FindReplaceSettings settings;
  settings.replaceTab.searchText = "module";
  settings.replacementText = "component";
  for (auto _ : bench) {
    // The replace changes the list itself, and "component" holds no "module", so a second pass
    // over the same rows would find nothing. The refill is therefore repeated each round, outside
    // the timed part.
    bench.PauseTiming();
    FillList(state);
    FakeUiPort port;
    bench.ResumeTiming();
    tarvelo::ReplaceMatches(state, port, settings, true, port);
  }
  bench.SetItemsProcessed(bench.iterations() * kRows);
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond);

void BM_Cleanup(benchmark::State& bench) {
  AppState state;
  tarvelo::CleanupSettings settings;  // the window's initial settings: log;tmp;bak;ini
  settings.sizeFilter = true;
  settings.comparison = 1;
  settings.amountText = "100";
  settings.unit = 1;
  for (auto _ : bench) {
    bench.PauseTiming();
    FillList(state);
    FakeUiPort port;
    bench.ResumeTiming();
    tarvelo::RunCleanup(state, port, settings, port);
  }
  bench.SetItemsProcessed(bench.iterations() * kRows);
}
BENCHMARK(BM_Cleanup)->Unit(benchmark::kMillisecond);

void BM_LoadXmlList(benchmark::State& bench) {
  AppState state;
  FillList(state);
  const std::string path = (std::filesystem::temp_directory_path() / "tarvelo-tools-bench.xml").string();
  // The file is written once from the same rows FillList gives the other benchmarks, so the load
  // and the tools work on equal lists.
  if (!tarvelo::WriteFileReplacing(path, *tarvelo::FormatXmlList(state.entries))) {
    bench.SkipWithError("cannot write the list");
    return;
  }
  for (auto _ : bench) {
    bench.PauseTiming();
    // Emptied untimed, so each load starts from no rows.
    state.entries.DeleteAllRows();
    FakeUiPort port;
    bench.ResumeTiming();
    tarvelo::LoadListFile(state, port, path);
  }
  // A load that failed early would look very fast. The count is checked after the last round,
  // before the file is removed.
  if (state.entries.RowCount() != kRows) bench.SkipWithError("the list did not load");
  std::filesystem::remove(path);
  bench.SetItemsProcessed(bench.iterations() * kRows);
}
BENCHMARK(BM_LoadXmlList)->Unit(benchmark::kMillisecond);

}  // namespace
