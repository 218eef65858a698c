// Writing and reading a 100,000-row list in the XML and JSON formats, in memory and
// through a file as the CLI does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "cli/list_io.h"
#include "listfile/json_list.h"
#include "listfile/xml_list.h"

namespace {

using tarvelo::EntryList;
using tarvelo::FileEntry;

constexpr int kRows = 100000;

// Names shaped like a program's release tree, a tenth of them Chinese, one in fifty
// with characters the formats escape.
const EntryList& SampleList() {
  // Built on the first call and shared from then on, so all the benchmarks work on the same rows.
  static const EntryList list = [] {
    EntryList entries;
    entries.Reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
      // Row 100 becomes "bin\module3\资源文件\file_100 & 'copy'.dll": 100 % 97 is 3, and 100 divides
      // by both 10 and 50. The row number in the file name keeps every name distinct.
      std::string name = "bin\\module" + std::to_string(i % 97) + "\\";
      if (i % 10 == 0) name += "资源文件\\";
      name += "file_" + std::to_string(i) + (i % 50 == 0 ? " & 'copy'.dll" : ".dll");
      char digest[33];
      // The products are unsigned and wrap at 32 bits, so each fills exactly eight hex digits; the
      // four make 32, and the buffer's last byte holds the terminator. Row 0 gives all zeros.
      std::snprintf(digest, sizeof digest, "%08X%08X%08X%08X", i * 2654435761u, i * 40503u,
                    i * 2246822519u, i * 3266489917u);
      // Sizes stay below 50,000,000: row 6313 gets 49,992,647, and row 6314 wraps round to 566.
      int64_t size = (int64_t{i} * 7919) % 50000000;
      entries.AppendEntry({std::move(name), digest, size, ""});
    }
    return entries;
  }();
  return list;
}

std::string Formatted(bool xml) {
  return *(xml ? tarvelo::FormatXmlList(SampleList()) : tarvelo::FormatJsonList(SampleList()));
}

void BM_FormatList(benchmark::State& state) {
  // Argument 0 selects XML and 1 JSON, here and in the benchmarks below.
  const bool xml = state.range(0) == 0;
  SampleList();  // built outside the timing
  size_t bytes = 0;
  for (auto _ : state) {
    std::optional<std::string> text =
        xml ? tarvelo::FormatXmlList(SampleList()) : tarvelo::FormatJsonList(SampleList());
    // Each pass formats the same list, so the last size holds for all of them when the throughput
    // is worked out.
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetLabel(xml ? "xml" : "json");
}
BENCHMARK(BM_FormatList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ParseList(benchmark::State& state) {
  const bool xml = state.range(0) == 0;
  // Formatted before the loop, so only the parsing is timed.
  const std::string text = Formatted(xml);
  for (auto _ : state) {
    // A new vector for each pass, so no pass starts with the rows or the capacity of the one
    // before.
    std::vector<FileEntry> rows;
    bool ok = (xml ? tarvelo::ParseXmlList(text, rows) : tarvelo::ParseJsonList(text, rows)) ==
              tarvelo::ListParse::UpdateList;
    // A parse that loses rows would look fast, so the count is checked as well as the result.
    if (!ok || rows.size() != kRows) state.SkipWithError("the list did not read back");
    benchmark::DoNotOptimize(rows);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetLabel(xml ? "xml" : "json");
}
BENCHMARK(BM_ParseList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

std::string BenchPath(bool xml) {
  // The names are fixed, one for each format, so repeated runs reuse the same two files. The path
  // is all that tells the formats apart in the ListOutput built from it.
  auto path = std::filesystem::temp_directory_path() / (xml ? "tarvelo-bench.xml" : "tarvelo-bench.json");
  return path.string();
}

// The streams a CLI command gets; nothing reads standard input here.
struct BenchContext {
  std::ostringstream out, err;
  std::istringstream in;
  // Must stay below the streams: members are initialised in the order of their declaration, and
  // this one is built from them.
  tarvelo::cli::CliContext context{out, err, in};
};

void BM_WriteListFile(benchmark::State& state) {
  const bool xml = state.range(0) == 0;
  const tarvelo::cli::ListOutput output{BenchPath(xml), {}, {}};
  const std::string& path = output.path;
  SampleList();
  BenchContext cli;
  for (auto _ : state) {
    if (!tarvelo::cli::WriteListOutput(output, SampleList(), "bench", cli.context)) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
  state.SetLabel(xml ? "xml" : "json");
}
BENCHMARK(BM_WriteListFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadListFile(benchmark::State& state) {
  const bool xml = state.range(0) == 0;
  const tarvelo::cli::ListOutput output{BenchPath(xml), {}, {}};
  const std::string& path = output.path;
  BenchContext cli;
  // Writes its own file, outside the timing, so this benchmark also works when a filter runs it
  // alone.
  if (!tarvelo::cli::WriteListOutput(output, SampleList(), "bench", cli.context)) state.SkipWithError("write failed");
  for (auto _ : state) {
    EntryList entries;
    if (!tarvelo::cli::ReadListFile(path, entries, "bench", cli.context) || entries.RowCount() != kRows) {
      state.SkipWithError("the list did not read back");
    }
    benchmark::DoNotOptimize(entries);
  }
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
  state.SetLabel(xml ? "xml" : "json");
  // Only after the size has been read above, since file_size throws for a missing file.
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadListFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
