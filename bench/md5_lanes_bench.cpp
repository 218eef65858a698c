// MD5 throughput of one core on each lane path: one-MiB blocks as a large file gives
// them, and small whole files. Compare the 1 MiB figure with md5_bench's scalar one,
// with `openssl speed -evp md5` and with `dd` reading a cached file to /dev/null.
#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <vector>

#include "digest/md5_lanes.h"

namespace {

void BM_Md5Lanes(benchmark::State& state) {
  const auto path = static_cast<tarvelo::Md5Path>(state.range(0));
  if (!tarvelo::Md5PathRunsHere(path)) {
    state.SkipWithError("this processor lacks the path");
    return;
  }
  const auto length = static_cast<size_t>(state.range(1));
  const auto count = static_cast<size_t>(state.range(2));
  std::vector<unsigned char> data(length * count);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 131 + (i >> 10));
  std::vector<std::span<const unsigned char>> messages;
  for (size_t i = 0; i < count; ++i) messages.emplace_back(data.data() + i * length, length);
  std::vector<tarvelo::Md5Digest> digests(count);
  for (auto _ : state) {
    tarvelo::Md5DigestMany(messages, digests, path);
    benchmark::DoNotOptimize(digests.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.SetLabel(std::string(tarvelo::Md5PathName(path)));
}

void LanePaths(benchmark::internal::Benchmark* bench) {
  for (tarvelo::Md5Path path : tarvelo::kMd5Paths) {
    bench->Args({static_cast<int64_t>(path), 1 << 20, 32});  // one-MiB blocks, the widest lanes full
    bench->Args({static_cast<int64_t>(path), 4096, 256});    // small files
  }
}
BENCHMARK(BM_Md5Lanes)->Apply(LanePaths);

}  // namespace
