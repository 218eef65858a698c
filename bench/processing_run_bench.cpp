// The tool's processing run on the fake port over a release tree of 200 files, about
// 500 MB, page cache warm: CPU time counts every thread of the process.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "model/app_state.h"
#include "app/processing/processing_run.h"
#include "tests/fake_ui_port.h"

namespace {

constexpr int kFiles = 200;

// Sizes of 0.5 to 4.7 MiB, a few bytes off whole blocks, so that lanes run uneven.
std::filesystem::path MakeTree() {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "tarvelo_run_bench";
  const std::filesystem::path folder = root / "pub";
  if (std::filesystem::exists(folder / "f199.bin")) return root;
  std::filesystem::create_directories(folder / "sub");
  std::string bytes(5 * 1048576, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  for (int i = 0; i < kFiles; ++i) {
    const size_t size = 524288 + static_cast<size_t>(i % 20) * 225280 + static_cast<size_t>(i);
    std::ofstream(folder / (i % 4 == 0 ? "sub" : "") / ("f" + std::to_string(i) + ".bin"), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(size));
  }
  return root;
}

void BM_ProcessingRun(benchmark::State& bench) {
  const std::filesystem::path root = MakeTree();
  const std::string source = (root / "pub").string();
  for (auto _ : bench) {
    tarvelo::AppState state;
    tarvelo::testing::FakeUiPort port;
    tarvelo::ProcessSources(state, port, {source}, root.string());
    benchmark::DoNotOptimize(state.entries.RowCount());
  }
}
BENCHMARK(BM_ProcessingRun)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(5);

}  // namespace
