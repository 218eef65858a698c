#include "model/row_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/windows_name.h"

namespace tarvelo {
namespace {

std::vector<FileEntry> Named(const std::vector<std::string>& names) {
  std::vector<FileEntry> rows;
  for (const std::string& name : names) rows.push_back({name, "", 0, ""});
  return rows;
}

// The scan's order as its walk makes it, slowly and plainly: component by component, a
// folder's files before its subfolders, each level in WindowsNameLess order.
std::vector<std::string_view> Components(std::string_view name) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(name.find_first_of("\\/", start), name.size());
    parts.push_back(name.substr(start, end - start));
    if (end == name.size()) return parts;
    start = end + 1;
  }
}

bool ScanLess(const std::vector<std::string_view>& x, const std::vector<std::string_view>& y) {
  for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
    const bool xFile = i + 1 == x.size();
    const bool yFile = i + 1 == y.size();
    if (xFile != yFile) return xFile;
    if (WindowsNameLess(x[i], y[i])) return true;
    if (WindowsNameLess(y[i], x[i])) return false;
  }
  return false;  // both names end at the same level with equal components: one name
}

bool ScanLess(std::string_view a, std::string_view b) { return ScanLess(Components(a), Components(b)); }

// Each pair in the scan's order, most of them the other way round by bytes.
TEST(SortedOrder, NamesGoAsTheScanListsThem) {
  const struct {
    const char* first;
    const char* second;
  } pairs[] = {
      {"a", "B"},                                // case folded
      {"Z", "_"},                                // '_' after the letters, upper and lower
      {"b.txt", "_x"},
      {"[", "^"},
      {"ab", "ABC"},                             // a name before the longer names it begins
      {"A", "a"},                                // folded equal: by bytes
      {"A.TXT", "a.txt"},
      {"a.TXT", "a.txt"},
      {"I", "\xC4\xB1"},                         // I and dotless ı fold alike
      {"\xC3\xBF", "\xC5\xB8"},                  // ÿ and Ÿ fold alike; ÿ's bytes are smaller
      {"\xD1\x84", "\xD0\xAF"},                  // ф (Ф U+0424), Я U+042F
      {"\xC3\xA9", "\xC3\x97"},                  // é (É U+00C9), × U+00D7
      {"\xC4\xB1", "J"},                         // ı (I)
      {"\xF0\x9F\x98\x80", "\xEF\xBC\x88"},      // U+1F600 as surrogates, before U+FF08
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81"},
      {"\xF0\x9F\x98\x80", "\xFF"},              // a byte that is not UTF-8 is U+DCFF
      {"\xFF", "\xEF\xBC\x88"},
      {"\xC4\x80", "\xC3\xBF"},                  // Ā U+0100, ÿ (Ÿ U+0178)
      {"\xE6\x96\x87\xE4\xBB\xB6", "\xE6\x95\xB0\xE6\x8D\xAE\\a"},  // 文件 before the folder 数据
      {"z.txt", "a\\b"},                         // a folder's files before its subfolders
      {"a-c", "a\\b"},                           // ... though '-' comes before '\' in bytes
      {"a\\z", "a-b\\a"},                        // the folder a before the folder a-b
      {"a\\z", "b\\a"},
      {"a\\b\\c", "a\\C\\a"},                    // folders fold too
      {"A\\y", "a\\x"},                          // folders folded equal: by bytes
      {"d\\x", "d\\sub\\a"},
      {"a/b", "a\\c"},                           // '/' separates as '\' does
      {"a\\", "a\\b"},                           // an empty last component comes first
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(std::string(pair.first) + " | " + pair.second);
    ASSERT_TRUE(ScanLess(pair.first, pair.second)) << "the case itself is wrong";
    for (bool descending : {false, true}) {
      EXPECT_EQ(SortedOrder(Named({pair.second, pair.first}), kColumnFileName, descending),
                (std::vector<uint32_t>{descending ? 0u : 1u, descending ? 1u : 0u}));
      EXPECT_EQ(SortedOrder(Named({pair.first, pair.second}), kColumnFileName, descending),
                (std::vector<uint32_t>{descending ? 1u : 0u, descending ? 0u : 1u}));
    }
  }
  // Equal names, and the names that only '/' tells from '\\', tie: they keep their order.
  for (const char* name : {"", "a", "a\\b", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xFF"}) {
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    for (bool descending : {false, true}) {
      EXPECT_EQ(SortedOrder(Named({name, slashed, name}), kColumnFileName, descending),
                (std::vector<uint32_t>{0, 1, 2}))
          << name;
    }
  }
}

// Names built from a small alphabet of the hard cases, so that most of them share
// folders, fold alike or begin one another.
std::vector<std::string> TrickyNames(size_t count) {
  const char* pieces[] = {"a", "A", "b", "_", "-", "\\", "/", "\xC4\xB1", "I", "\xC3\xA9", "\xC3\x89",
                          "\xF0\x9F\x98\x80", "\xFF", "\xD1\x84", "\xD0\xA4", ".", "z"};
  std::vector<std::string> names;
  uint32_t seed = 12345;
  for (size_t i = 0; i < count; ++i) {
    std::string name;
    seed = seed * 1103515245 + 12345;
    const int length = 1 + static_cast<int>((seed >> 16) % 7);
    for (int j = 0; j < length; ++j) {
      seed = seed * 1103515245 + 12345;
      name += pieces[(seed >> 16) % std::size(pieces)];
    }
    names.push_back(name);
  }
  return names;
}

// Many names of the hard cases, most of them in one another's folders.
TEST(SortedOrder, ManyTrickyNamesGoAsTheScanListsThem) {
  const std::vector<FileEntry> rows = Named(TrickyNames(5000));
  std::vector<uint32_t> expected(rows.size());
  for (uint32_t i = 0; i < expected.size(); ++i) expected[i] = i;
  std::stable_sort(expected.begin(), expected.end(),
                   [&](uint32_t a, uint32_t b) { return ScanLess(rows[a].FileName, rows[b].FileName); });
  EXPECT_EQ(SortedOrder(rows, kColumnFileName, false), expected);
}

std::vector<FileEntry> MixedRows() {
  std::vector<FileEntry> rows;
  const std::vector<std::string> names = TrickyNames(300);
  const char* digests[] = {"", "0123456789abcdef0123456789abcdef", "0123456789ABCDEF0123456789ABCDEF",
                           "F0000000000000000000000000000000", "e0000000000000000000000000000001", "",
                           "0123456789ABCDEF0123456789ABCDE0"};
  const int64_t sizes[] = {0, 7, -1, int64_t{3} << 30, int64_t{1} << 40, 7, INT64_MAX, INT64_MIN, 255, 256};
  for (size_t i = 0; i < names.size(); ++i) {
    rows.push_back({names[i], digests[i % std::size(digests)], sizes[i % std::size(sizes)], "", i % 5 == 0});
  }
  return rows;
}

bool DigestLess(const FileEntry& a, const FileEntry& b) {
  return std::lexicographical_compare(a.MD5.begin(), a.MD5.end(), b.MD5.begin(), b.MD5.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
  });
}

TEST(SortedOrder, EachColumnEitherWayIsTheStableSortOfItsOrder) {
  const struct {
    int column;
    std::function<bool(const FileEntry&, const FileEntry&)> less;
  } columns[] = {
      {kColumnFileName, [](const FileEntry& a, const FileEntry& b) { return ScanLess(a.FileName, b.FileName); }},
      {kColumnMD5, DigestLess},
      {kColumnSizeText, [](const FileEntry& a, const FileEntry& b) { return a.Size < b.Size; }},
  };
  const std::vector<FileEntry> rows = MixedRows();
  for (const auto& column : columns) {
    for (bool descending : {false, true}) {
      SCOPED_TRACE(testing::Message() << "column " << column.column << (descending ? " descending" : ""));
      std::vector<uint32_t> expected(rows.size());
      for (uint32_t i = 0; i < expected.size(); ++i) expected[i] = i;
      std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
        return descending ? column.less(rows[b], rows[a]) : column.less(rows[a], rows[b]);
      });
      const std::vector<uint32_t> order = SortedOrder(rows, column.column, descending);
      EXPECT_EQ(order, expected);
      // The cases hold ties, or stability would go untested.
      const auto tie = std::adjacent_find(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
        return !column.less(rows[a], rows[b]) && !column.less(rows[b], rows[a]);
      });
      EXPECT_NE(tie, expected.end());
    }
  }
  EXPECT_TRUE(SortedOrder(rows, kColumnBlank, false).empty());
}

// Lists of more rows than a cache holds are split before they are sorted, and their keys
// are made in shares side by side.
TEST(SortedOrder, AListOfManyRowsInManyFoldersIsTheStableSortOfEachOrder) {
  std::vector<FileEntry> rows;
  uint64_t seed = 7;
  for (int i = 0; i < 140000; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    const uint32_t random = static_cast<uint32_t>(seed >> 33);
    const std::string folder =
        (random % 3 ? "bin\\Module" : "\xE6\x95\xB0\xE6\x8D\xAE\\m") + std::to_string(random % 301);
    std::string digest = std::to_string(random % 5000);
    rows.push_back({folder + "\\" + (random % 2 ? "File_" : "file_") + std::to_string(random % 20000) + ".dat",
                    digest, static_cast<int64_t>(random % 7000) - 3000, "", false});
  }
  std::vector<std::vector<std::string_view>> parts;
  for (const FileEntry& row : rows) parts.push_back(Components(row.FileName));
  const struct {
    int column;
    std::function<bool(uint32_t, uint32_t)> less;
  } columns[] = {
      {kColumnFileName, [&](uint32_t a, uint32_t b) { return ScanLess(parts[a], parts[b]); }},
      {kColumnMD5, [&](uint32_t a, uint32_t b) { return DigestLess(rows[a], rows[b]); }},
      {kColumnSizeText, [&](uint32_t a, uint32_t b) { return rows[a].Size < rows[b].Size; }},
  };
  for (const auto& column : columns) {
    for (bool descending : {false, true}) {
      SCOPED_TRACE(testing::Message() << "column " << column.column << (descending ? " descending" : ""));
      std::vector<uint32_t> expected(rows.size());
      for (uint32_t i = 0; i < expected.size(); ++i) expected[i] = i;
      std::stable_sort(expected.begin(), expected.end(),
                       [&](uint32_t a, uint32_t b) { return descending ? column.less(b, a) : column.less(a, b); });
      EXPECT_EQ(SortedOrder(rows, column.column, descending), expected);
    }
  }
}

TEST(SortedOrder, EmptyDigestsComeFirstAndCaseDoesNotSeparateDigests) {
  std::vector<FileEntry> rows;
  for (const char* digest : {"abcdef", "", "ABCDEF", "ABCDE0", ""}) rows.push_back({"x", digest, 0, ""});
  EXPECT_EQ(SortedOrder(rows, kColumnMD5, false), (std::vector<uint32_t>{1, 4, 3, 0, 2}));
  EXPECT_EQ(SortedOrder(rows, kColumnMD5, true), (std::vector<uint32_t>{0, 2, 3, 1, 4}));
}

TEST(PermuteRows, PutsEachRowInItsPlaceAndBackAgain) {
  const std::vector<FileEntry> rows = MixedRows();
  for (int column : {kColumnFileName, kColumnMD5, kColumnSizeText}) {
    const std::vector<uint32_t> from = SortedOrder(rows, column, true);
    std::vector<FileEntry> moved = rows;
    PermuteRows(moved, from);
    for (size_t i = 0; i < from.size(); ++i) {
      ASSERT_EQ(moved[i].FileName, rows[from[i]].FileName);
      ASSERT_EQ(moved[i].selected, rows[from[i]].selected);
    }
    UnpermuteRows(moved, from);
    for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(moved[i].FileName, rows[i].FileName) << i;
  }
}

}  // namespace
}  // namespace tarvelo
