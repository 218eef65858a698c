// JsonDocument and the JSON list reader on arbitrary bytes. The input is a JSON text,
// optionally followed by a NUL byte and paths, one a line; the document's own member
// names make further paths. Every query must answer without a crash, and a list the
// reader accepts survives a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/entry_list.h"
#include "listfile/json_document.h"
#include "listfile/json_list.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using tarvelo::JsonDocument;

void Query(const JsonDocument& document, const std::string& path) {
  int count = document.GetCount(path);
  FUZZ_CHECK(count >= 0);
  std::string text = document.GetText(path);
  std::string json = document.GetText(path, true);
  if (!document.Exists(path)) {
    FUZZ_CHECK(count == 0);
    FUZZ_CHECK(text.empty());
  }
  // Whatever a part holds comes out as JSON the document can take back.
  if (!json.empty() && json != "null") {
    JsonDocument part;
    FUZZ_CHECK(part.Parse(json));
    FUZZ_CHECK(part.ToText() == json);
  }
}

// Paths made of the document's own names and indices, a few levels down.
void QueryMembers(const JsonDocument& document, const std::string& path, int depth, int& budget) {
  if (depth > 4 || budget <= 0) return;
  std::vector<std::string> names;
  const bool isArray = document.GetType(path) == JsonDocument::kTypeArray;
  document.MemberNames(names, path);
  for (const std::string& name : names) {
    if (--budget <= 0) return;
    std::string child = isArray ? path + "[" + name + "]" : (path.empty() ? name : path + "." + name);
    Query(document, child);
    QueryMembers(document, child, depth + 1, budget);
  }
}

void CheckListRoundTrip(std::string_view text) {
  std::vector<tarvelo::FileEntry> rows{{"stale", "", 1, "1 B"}};
  if (tarvelo::ParseJsonList(text, rows) == tarvelo::ListParse::Damaged) {
    FUZZ_CHECK(rows.empty());
    return;
  }
  tarvelo::EntryList list;
  for (const tarvelo::FileEntry& row : rows) list.AppendEntry(row);
  std::optional<std::string> written = tarvelo::FormatJsonList(list);
  FUZZ_CHECK(written.has_value());
  std::vector<tarvelo::FileEntry> again;
  FUZZ_CHECK(tarvelo::ParseJsonList(*written, again) == tarvelo::ListParse::UpdateList);
  FUZZ_CHECK(again.size() == rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    FUZZ_CHECK(again[i].FileName == rows[i].FileName);
    FUZZ_CHECK(again[i].MD5 == rows[i].MD5);
    FUZZ_CHECK(again[i].Size == rows[i].Size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t nul = input.find('\0');
  std::string_view text = input.substr(0, nul);
  std::string_view paths = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

  JsonDocument document;
  if (!document.Parse(text)) {
    FUZZ_CHECK(document.GetCount() == 0);
    FUZZ_CHECK(document.GetText().empty());
  } else {
    Query(document, "");
    int budget = 200;
    QueryMembers(document, "", 0, budget);
  }
  while (!paths.empty()) {
    size_t newline = paths.find('\n');
    Query(document, std::string(paths.substr(0, newline)));
    if (newline == std::string_view::npos) break;
    paths.remove_prefix(newline + 1);
  }

  CheckListRoundTrip(text);
  return 0;
}
