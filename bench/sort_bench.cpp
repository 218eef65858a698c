// A sort of 1,000,000 rows by each column, the way a click on a header sorts them, on
// the names bench/large_list_window.sh writes (Chinese and ASCII, in many folders).
#include <benchmark/benchmark.h>

#include <string>

#include "model/entry_list.h"

namespace {

constexpr int kRows = 1000000;

// Runs before each sort, so that no sort starts from rows the previous one left in order.
void FillList(tarvelo::EntryList& list) {
  list.DeleteAllRows();
  list.ClearHistory();
  list.Reserve(kRows);
  const char* extensions[] = {".dll", ".exe", ".pak", ".ini", ".log", ".dat"};
  for (int i = 0; i < kRows; ++i) {
    // Names depend on i alone: i = 4 gives bin\Module4\sub4\文件_4.log.
    const std::string folder = i % 3 == 0 ? "数据\\模块" + std::to_string(i % 97)
                                          : "bin\\Module" + std::to_string(i % 53) + "\\sub" + std::to_string(i % 7);
    const std::string name =
        folder + "\\" + (i % 2 == 0 ? "文件" : "file") + "_" + std::to_string(i) + extensions[i % 6];
    // The product wraps modulo 2^64 and scatters neighbouring rows. Its 16 hex digits go in lowest
    // first, so i = 1 starts with 51C7; the other 16 stay '0'.
    const uint64_t mixed = uint64_t{static_cast<uint32_t>(i)} * 0x9E3779B97F4A7C15u;
    std::string digest(32, '0');
    for (int j = 0; j < 16; ++j) digest[static_cast<size_t>(j)] = "0123456789ABCDEF"[(mixed >> (j * 4)) & 15];
    // The 64-bit factor matters: 999999 * 7919 is about 7.9 billion, too large for 32 bits.
    list.AppendEntry({name, digest, int64_t{i} * 7919 % 50000000, ""});
  }
}

void BM_SortMillion(benchmark::State& bench) {
  const int column = static_cast<int>(bench.range(0));
  tarvelo::EntryList list;
  for (auto _ : bench) {
    bench.PauseTiming();
    FillList(list);
    bench.ResumeTiming();
    // The step ends with the iteration, so its cost is timed along with the sort.
    tarvelo::EditStep step(list, tarvelo::EditKind::Sort);
    list.SortBy(column, false);
  }
}
BENCHMARK(BM_SortMillion)->Arg(tarvelo::kColumnFileName)->Arg(tarvelo::kColumnMD5)->Arg(tarvelo::kColumnSizeText)
    ->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
