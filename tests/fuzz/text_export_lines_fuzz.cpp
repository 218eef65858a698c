// The text-export line builder against the slow reference. Input: the size as digits,
// then the digest, the file name and the template, one a line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/entry_list.h"
#include "common/text.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/reference_text.h"
#include "listfile/text_export_lines.h"

using namespace tarvelo;
using namespace tarvelo::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input = SplitFuzzInput(data, size, 4);
  const int64_t fileSize = ParseInteger(input.fields[0]);
  const std::string md5(input.fields[1]), fileName(input.fields[2]);
  const std::string_view templateText = input.fields[3];

  const std::string line = ReferenceExportLine(templateText, fileName, md5, fileSize);
  FUZZ_CHECK(BuildExportLine(templateText, fileName, md5, fileSize) == line);

  EntryList list;
  list.AppendEntry({fileName, md5, fileSize, ""});
  list.AppendEntry({md5, fileName, -(fileSize / 2), ""});
  const std::string second = ReferenceExportLine(templateText, md5, fileName, -(fileSize / 2));
  FUZZ_CHECK(BuildExportText(templateText, list) == line + "\r\n" + second);
  return 0;
}
