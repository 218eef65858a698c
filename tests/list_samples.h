// Rows shared by the list format tests: the two-row example every format shows, and
// generated names mixing the characters the formats must escape.
#pragma once

#include <random>
#include <string>

#include "model/entry_list.h"

namespace tarvelo::testing {

inline EntryList TwoRowList() {
  EntryList entries;
  entries.AppendEntry({"bin\\app.exe", "A1B2C3D4E5F60718293A4B5C6D7E8F90", 1536, "1.50 KB"});
  entries.AppendEntry({"docs\\Tom & Jerry's.txt", "D41D8CD98F00B204E9800998ECF8427E", 0, "0 B"});
  return entries;
}

// The two-row example in the bytes each read format documents.
inline constexpr char kTwoRowXml[] =
    "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n"
    "<UpdateList>\r\n"
    "\t<Param FileName=\"bin\\app.exe\" MD5=\"A1B2C3D4E5F60718293A4B5C6D7E8F90\" Size=\"1536\"/>\r\n"
    "\t<Param FileName=\"docs\\Tom &amp; Jerry&apos;s.txt\" MD5=\"D41D8CD98F00B204E9800998ECF8427E\" "
    "Size=\"0\"/>\r\n"
    "</UpdateList>";
inline constexpr char kEmptyXml[] = "<?xml version=\"1.0\" encoding=\"gb18030\"?>\r\n<UpdateList/>";
inline constexpr char kTwoRowJson[] =
    "{\r\n"
    "\t\"data\" : [{\r\n"
    "\t\t\t\"file_name\" : \"bin\\\\app.exe\",\r\n"
    "\t\t\t\"md5\"       : \"A1B2C3D4E5F60718293A4B5C6D7E8F90\",\r\n"
    "\t\t\t\"size\"      : \"1536\"\r\n"
    "\t\t},\r\n"
    "\t\t{\r\n"
    "\t\t\t\"file_name\" : \"docs\\\\Tom & Jerry's.txt\",\r\n"
    "\t\t\t\"md5\"       : \"D41D8CD98F00B204E9800998ECF8427E\",\r\n"
    "\t\t\t\"size\"      : \"0\"\r\n"
    "\t\t}\r\n"
    "\r\n"
    "\t]\r\n"
    "}";
inline constexpr char kEmptyJson[] = "{\r\n\t\"data\" : [\r\n\t]\r\n}";

// Names built from ASCII specials, Chinese, control characters and a character GBK
// cannot hold, so that every escaping rule of every format is crossed.
inline std::string GeneratedName(std::mt19937& random) {
  static const char* const kPieces[] = {
      "&", "<", ">", "\"", "'", "\\", "/", ",", "[", "]", "a", "Z", "9", " ", ".",
      "中文", "文件", "\t", "\r", "\n", "\x01", "\x1f", "\x7f", "[MD5]", "&amp;", "\\u0041",
      "\xF0\x9F\x98\x80" /* U+1F600 */, "é", "]]>", "<!--", "\xE2\x82\xAC" /* € */};
  std::uniform_int_distribution<size_t> length(0, 12);
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
  std::string name;
  for (size_t n = length(random); n > 0; --n) name += kPieces[piece(random)];
  return name;
}

inline EntryList GeneratedList(std::mt19937& random, int rows) {
  std::uniform_int_distribution<int64_t> size(-5, int64_t{1} << 40);
  EntryList entries;
  for (int i = 0; i < rows; ++i) {
    int64_t bytes = size(random);
    entries.AppendEntry({GeneratedName(random), GeneratedName(random), bytes, ""});
  }
  return entries;
}

}  // namespace tarvelo::testing
