/*
 * Measures how fast Md5HexOf digests one buffer in memory, at 64 bytes, 4 KiB and 1 MiB.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "digest/md5.h"

namespace {

void BM_Md5Throughput(benchmark::State& state) {
  std::vector<unsigned char> data(static_cast<size_t>(state.range(0)), 0x5A);
  // Exactly 32 hex digits, without a terminating NUL.
  char hex[32];
  for (auto _ : state) {
    tarvelo::Md5HexOf(data.data(), data.size(), hex);
    benchmark::DoNotOptimize(hex);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Md5Throughput)->Arg(64)->Arg(4096)->Arg(1 << 20);

}  // namespace
