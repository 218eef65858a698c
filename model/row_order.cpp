#include "model/row_order.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "common/utf8.h"
#include "common/windows_name.h"

namespace tarvelo {
namespace {

// Where a component stands in its path: within a folder, files come before subfolders.
constexpr char kFileComponent = '\x01';
constexpr char kFolderComponent = '\x02';
constexpr char kComponentEnd = '\0';
// Before the bytes that decide between names that fold alike; above every other byte
// that can follow a component's end, so a name that is its own fold comes first.
constexpr char kExactBytes = '\xFF';

// A UTF-16 unit in UTF-8's form, surrogates included: byte order is then unit order.
void AppendUnit(std::string& key, uint32_t unit) {
  if (unit < 0x80) {
    key += static_cast<char>(unit);
  } else if (unit < 0x800) {
    key += static_cast<char>(0xC0 | (unit >> 6));
    key += static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    key += static_cast<char>(0xE0 | (unit >> 12));
    key += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    key += static_cast<char>(0x80 | (unit & 0x3F));
  }
}

// The folded component as the units WindowsNameLess compares: BMP characters are their
// own UTF-8 already; others become their surrogates, bytes that are not UTF-8 U+DC80-DCFF.
void AppendUnits(std::string& key, std::string_view folded) {
  size_t pos = 0;
  while (pos < folded.size()) {
    const auto lead = static_cast<unsigned char>(folded[pos]);
    if (lead < 0x80) {
      key += static_cast<char>(lead);
      ++pos;
      continue;
    }
    const size_t start = pos;
    char32_t codePoint;
    if (!DecodeUtf8(folded, pos, codePoint)) {
      AppendUnit(key, 0xDC00u + lead);
      ++pos;
    } else if (codePoint > 0xFFFF) {
      codePoint -= 0x10000;
      AppendUnit(key, 0xD800u + (codePoint >> 10));
      AppendUnit(key, 0xDC00u + (codePoint & 0x3FF));
    } else {
      key.append(folded, start, pos - start);
    }
  }
}

// One component: its folded units, then its bytes, unless it is ASCII without lower-case
// letters: then it is its own fold and the byte-smallest of the names that fold alike.
void AppendComponentKey(std::string& key, std::string_view raw) {
  bool ascii = true;
  bool lower = false;
  for (char c : raw) {
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    lower = lower || (c >= 'a' && c <= 'z');
  }
  if (ascii) {
    // A-Z is all the fold changes in ASCII.
    for (char c : raw) key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  } else {
    AppendUnits(key, WindowsNameKey(raw));
  }
  key += kComponentEnd;
  if (ascii && !lower) return;
  key += kExactBytes;
  key += raw;
  key += kComponentEnd;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Where the folder part of a name ends: after its last separator, 0 for none.
size_t FileStart(std::string_view name) {
  size_t pos = name.size();
  while (pos > 0 && !IsSeparator(name[pos - 1])) --pos;
  return pos;
}

// A folder part ("a\\b\\"), each of its components a folder.
void AppendFolderKey(std::string& key, std::string_view folder) {
  size_t start = 0;
  while (start < folder.size()) {
    size_t end = start;
    while (!IsSeparator(folder[end])) ++end;
    key += kFolderComponent;
    AppendComponentKey(key, folder.substr(start, end - start));
    start = end + 1;
  }
}

// Text keys side by side in one buffer, so that building them allocates once per row at most.
struct Keys {
  std::string bytes;
  std::vector<size_t> starts;  // one per row, and the end
};

// A row's key is its folder's rank among the list's folders, four bytes, then the key of
// its file's name: a folder's key begins every key within it, so ranks keep the order
// while each folder is folded once, and the sort compares short keys. Rows mostly come
// folder by folder, so the row before usually names the folder already.
Keys NameKeys(const std::vector<FileEntry>& rows) {
  std::unordered_map<std::string_view, uint32_t> folderIds;
  std::vector<std::string_view> folders;
  std::vector<uint32_t> folderOf(rows.size());
  Keys keys;
  keys.starts.reserve(rows.size() + 1);
  size_t total = 0;
  for (const FileEntry& row : rows) total += row.FileName.size() - FileStart(row.FileName);
  keys.bytes.reserve(total * 2 + rows.size() * 8);
  std::string_view previous;
  uint32_t previousId = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string_view name = rows[i].FileName;
    const size_t fileStart = FileStart(name);
    const std::string_view folder = name.substr(0, fileStart);
    if (folders.empty() || folder != previous) {
      const auto [it, added] = folderIds.try_emplace(folder, static_cast<uint32_t>(folders.size()));
      if (added) folders.push_back(folder);
      previous = folder;
      previousId = it->second;
    }
    folderOf[i] = previousId;
    keys.starts.push_back(keys.bytes.size());
    keys.bytes.append(4, '\0');  // the folder's rank, once the folders are ranked
    AppendComponentKey(keys.bytes, name.substr(fileStart));
  }
  keys.starts.push_back(keys.bytes.size());

  std::vector<std::string> folderKeys(folders.size());
  for (size_t id = 0; id < folders.size(); ++id) AppendFolderKey(folderKeys[id], folders[id]);
  std::vector<uint32_t> byKey(folders.size());
  for (uint32_t id = 0; id < byKey.size(); ++id) byKey[id] = id;
  std::sort(byKey.begin(), byKey.end(), [&](uint32_t a, uint32_t b) { return folderKeys[a] < folderKeys[b]; });
  // Folders of equal keys ("a/b/" and "a\\b\\") share a rank, so their rows tie.
  std::vector<uint32_t> rank(folders.size());
  for (size_t i = 0, next = 0; i < byKey.size(); ++i) {
    if (i > 0 && folderKeys[byKey[i]] != folderKeys[byKey[i - 1]]) ++next;
    rank[byKey[i]] = static_cast<uint32_t>(next);
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const uint32_t r = rank[folderOf[i]];
    for (size_t b = 0; b < 4; ++b) keys.bytes[keys.starts[i] + b] = static_cast<char>(r >> (24 - 8 * b));
  }
  return keys;
}

Keys DigestKeys(const std::vector<FileEntry>& rows) {
  Keys keys;
  keys.starts.reserve(rows.size() + 1);
  size_t total = 0;
  for (const FileEntry& row : rows) total += row.MD5.size();
  keys.bytes.reserve(total);
  for (const FileEntry& row : rows) {
    keys.starts.push_back(keys.bytes.size());
    for (char c : row.MD5) keys.bytes += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  keys.starts.push_back(keys.bytes.size());
  return keys;
}

struct Item {
  uint64_t head;  // eight bytes of the key from the depth reached, big-endian, zero past its end
  uint32_t row;
};

// A stable sort of items on their heads: least significant byte first, one counting pass
// for all eight bytes, no pass for a byte that all heads share. Runs of a few items go by
// insertion, stable as well.
void SortByHead(Item* first, Item* last, std::vector<Item>& scratch) {
  const size_t count = static_cast<size_t>(last - first);
  if (count < 64) {
    for (Item* it = first + 1; it < last; ++it) {
      const Item item = *it;
      Item* to = it;
      for (; to > first && (to - 1)->head > item.head; --to) *to = *(to - 1);
      *to = item;
    }
    return;
  }
  if (scratch.size() < count) scratch.resize(count);
  size_t counts[8][256] = {};
  for (const Item* it = first; it < last; ++it) {
    for (int digit = 0; digit < 8; ++digit) ++counts[digit][(it->head >> (8 * digit)) & 0xFF];
  }
  Item* from = first;
  Item* to = scratch.data();
  for (int digit = 0; digit < 8; ++digit) {
    size_t* digitCounts = counts[digit];
    if (digitCounts[(first->head >> (8 * digit)) & 0xFF] == count) continue;
    size_t offset = 0;
    for (size_t value = 0; value < 256; ++value) offset += std::exchange(digitCounts[value], offset);
    for (const Item* it = from; it < from + count; ++it) to[digitCounts[(it->head >> (8 * digit)) & 0xFF]++] = *it;
    std::swap(from, to);
  }
  if (from != first) std::copy(from, from + count, first);
}

uint64_t HeadAt(const Keys& keys, uint32_t row, size_t depth) {
  const size_t start = keys.starts[row] + depth;
  const size_t end = keys.starts[row + 1];
  uint64_t head = 0;
  for (size_t i = 0; i < 8; ++i) {
    head <<= 8;
    if (start + i < end) head |= static_cast<unsigned char>(keys.bytes[start + i]);
  }
  return head;
}

// Sorts on eight bytes of the keys, then each run that ties on them by the next eight:
// the sort reads the items, not keys spread over the buffer. A run of keys that all end
// within their eight bytes is a run of equal keys (a key holds no two NULs in a row, nor
// a NUL before more bytes that could tie with another key's end). Descending sorts the
// heads' complements, which reverses their order and keeps ties as they are.
void SortByKeys(std::vector<Item>& items, const Keys& keys, bool descending) {
  const uint64_t flip = descending ? ~uint64_t{0} : 0;
  std::vector<Item> scratch;
  struct Run {
    size_t begin, end, depth;
  };
  std::vector<Run> runs{{0, items.size(), 0}};
  auto longer = [&keys](const Item& item, size_t depth) {
    return keys.starts[item.row + 1] - keys.starts[item.row] > depth + 8;
  };
  while (!runs.empty()) {
    const Run run = runs.back();
    runs.pop_back();
    for (size_t i = run.begin; i < run.end; ++i) items[i].head = HeadAt(keys, items[i].row, run.depth) ^ flip;
    SortByHead(items.data() + run.begin, items.data() + run.end, scratch);
    for (size_t first = run.begin; first < run.end;) {
      size_t last = first + 1;
      bool goesOn = longer(items[first], run.depth);
      for (; last < run.end && items[last].head == items[first].head; ++last) {
        goesOn = goesOn || longer(items[last], run.depth);
      }
      if (last - first > 1 && goesOn) runs.push_back({first, last, run.depth + 8});
      first = last;
    }
  }
}

std::vector<uint32_t> OrderOf(const std::vector<Item>& items) {
  std::vector<uint32_t> order(items.size());
  for (size_t i = 0; i < items.size(); ++i) order[i] = items[i].row;
  return order;
}

}  // namespace

void AppendScanOrderKey(std::string& key, std::string_view name) {
  const size_t fileStart = FileStart(name);
  AppendFolderKey(key, name.substr(0, fileStart));
  key += kFileComponent;
  AppendComponentKey(key, name.substr(fileStart));
}

void PermuteRows(std::vector<FileEntry>& rows, const std::vector<uint32_t>& from) {
  std::vector<bool> placed(from.size());
  for (size_t start = 0; start < from.size(); ++start) {
    if (placed[start]) continue;
    FileEntry held = std::move(rows[start]);
    for (size_t at = start;;) {
      placed[at] = true;
      const size_t source = from[at];
      if (source == start) {
        rows[at] = std::move(held);
        break;
      }
      rows[at] = std::move(rows[source]);
      at = source;
    }
  }
}

void UnpermuteRows(std::vector<FileEntry>& rows, const std::vector<uint32_t>& from) {
  std::vector<bool> placed(from.size());
  for (size_t start = 0; start < from.size(); ++start) {
    if (placed[start]) continue;
    // The row at each place goes back to the place it came from, which hands on the row there.
    FileEntry held = std::move(rows[start]);
    size_t at = start;
    do {
      at = from[at];
      std::swap(held, rows[at]);
      placed[at] = true;
    } while (at != start);
  }
}

std::vector<uint32_t> SortedOrder(const std::vector<FileEntry>& rows, int column, bool descending) {
  std::vector<Item> items(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) items[i].row = static_cast<uint32_t>(i);
  switch (column) {
    case kColumnFileName: SortByKeys(items, NameKeys(rows), descending); break;
    case kColumnMD5: SortByKeys(items, DigestKeys(rows), descending); break;
    case kColumnSizeText: {
      // Flipping the sign bit makes two's complement sort as unsigned.
      const uint64_t flip = (uint64_t{1} << 63) ^ (descending ? ~uint64_t{0} : 0);
      for (Item& item : items) item.head = static_cast<uint64_t>(rows[item.row].Size) ^ flip;
      std::vector<Item> scratch;
      SortByHead(items.data(), items.data() + items.size(), scratch);
      break;
    }
    default: return {};
  }
  return OrderOf(items);
}

}  // namespace tarvelo
