// The CSV list writer against a plain reader of its own: the tool writes CSV but never
// opens it, so what a client's CSV reader makes of the file is the property. Input:
// name, digest and size text of each row, one a line. A list refused is one holding
// text GBK cannot; a list written reads back, field by field, to the same rows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/gbk.h"
#include "common/text.h"
#include "listfile/csv_list.h"
#include "model/entry_list.h"
#include "tests/fuzz/fuzz_input.h"

using namespace tarvelo;

namespace {

using Record = std::vector<std::string>;

// RFC 4180 without its leniencies: every field quoted, CR LF between records.
std::optional<std::vector<Record>> ReadCsv(std::string_view text) {
  std::vector<Record> records;
  if (text.empty()) return records;
  size_t at = 0;
  Record record;
  for (;;) {
    if (at >= text.size() || text[at] != '"') return std::nullopt;
    std::string field;
    for (++at;; ++at) {
      if (at >= text.size()) return std::nullopt;
      if (text[at] != '"') {
        field += text[at];
      } else if (at + 1 < text.size() && text[at + 1] == '"') {
        field += '"';
        ++at;
      } else {
        break;
      }
    }
    ++at;
    record.push_back(std::move(field));
    if (at == text.size()) break;
    if (text[at] == ',') {
      ++at;
    } else if (text.substr(at, 2) == "\r\n") {
      at += 2;
      records.push_back(std::move(record));
      record.clear();
    } else {
      return std::nullopt;
    }
  }
  records.push_back(std::move(record));
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string_view> lines;
  for (std::string_view rest(reinterpret_cast<const char*>(data), size); !rest.empty();) {
    const size_t newline = rest.find('\n');
    lines.push_back(rest.substr(0, newline));
    if (newline == std::string_view::npos) break;
    rest.remove_prefix(newline + 1);
  }
  EntryList list;
  bool allGbk = true;
  for (size_t i = 0; i < lines.size(); i += 3) {
    const std::string name(lines[i]);
    const std::string md5(i + 1 < lines.size() ? lines[i + 1] : "");
    const int64_t fileSize = i + 2 < lines.size() ? ParseInteger(lines[i + 2]) : 0;
    allGbk = allGbk && Utf8ToGbk(name) && Utf8ToGbk(md5);
    list.AppendEntry({name, md5, fileSize, ""});
  }

  const std::optional<std::string> written = FormatCsvList(list);
  FUZZ_CHECK(written.has_value() == allGbk);
  if (!written) return 0;
  const std::optional<std::string> text = GbkToUtf8(*written);
  FUZZ_CHECK(text.has_value());
  const std::optional<std::vector<Record>> records = ReadCsv(*text);
  FUZZ_CHECK(records.has_value());
  const std::vector<FileEntry>& rows = list.Rows();
  FUZZ_CHECK(records->size() == rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const Record& record = (*records)[i];
    FUZZ_CHECK(record.size() == 3);
    FUZZ_CHECK(record[0] == rows[i].FileName);
    FUZZ_CHECK(record[1] == rows[i].MD5);
    FUZZ_CHECK(ParseInteger(record[2]) == rows[i].Size);
  }
  return 0;
}
