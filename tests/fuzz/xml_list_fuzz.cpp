// The XML list reader on arbitrary bytes: no crash, no hang, rows only on success, and
// whatever it accepts survives a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/entry_list.h"
#include "listfile/xml_list.h"
#include "model/size_text.h"
#include "tests/fuzz/fuzz_input.h"

using tarvelo::FileEntry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<FileEntry> rows{{"stale", "", 1, "1 B"}};
  if (tarvelo::ParseXmlList(bytes, rows) == tarvelo::ListParse::Damaged) {
    FUZZ_CHECK(rows.empty());
    return 0;
  }

  tarvelo::EntryList list;
  for (const FileEntry& row : rows) {
    FUZZ_CHECK(row.SizeText == tarvelo::FormatSize(row.Size));
    list.AppendEntry(row);
  }
  std::optional<std::string> written = tarvelo::FormatXmlList(list);
  FUZZ_CHECK(written.has_value());
  std::vector<FileEntry> again;
  FUZZ_CHECK(tarvelo::ParseXmlList(*written, again) == tarvelo::ListParse::UpdateList);
  FUZZ_CHECK(again.size() == rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    FUZZ_CHECK(again[i].FileName == rows[i].FileName);
    FUZZ_CHECK(again[i].MD5 == rows[i].MD5);
    FUZZ_CHECK(again[i].Size == rows[i].Size);
  }
  return 0;
}
