#include "model/row_order.h"

#include <algorithm>
#include <utility>

#include "common/run_shares.h"
#include "common/utf8.h"
#include "common/windows_name.h"

namespace tarvelo {
namespace {

constexpr char kComponentEnd = '\0';
// Before the bytes that decide between names that fold alike; above every byte that can
// begin a component (no unit in UTF-8's form begins with 0xF0 or above), so a name that
// is its own fold comes first.
constexpr char kExactBytes = '\xFF';

// A UTF-16 unit in UTF-8's form, surrogates included: byte order is then unit order.
char* PutUnit(char* out, uint32_t unit) {
  if (unit < 0x80) {
    *out++ = static_cast<char>(unit);
  } else if (unit < 0x800) {
    *out++ = static_cast<char>(0xC0 | (unit >> 6));
    *out++ = static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | (unit >> 12));
    *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (unit & 0x3F));
  }
  return out;
}

// The fold of each BMP character as WindowsNameKey gives it, asked once per character a
// sort meets: a call per name would allocate for most names that are not ASCII.
class UnitFolds {
 public:
  UnitFolds() : folds_(0x10000, 0) {}

  char16_t Of(char32_t codePoint) {
    char16_t& fold = folds_[codePoint];
    if (fold == 0) {
      std::string character;
      AppendUtf8(character, codePoint);
      const std::string folded = WindowsNameKey(character);
      size_t pos = 0;
      char32_t result = codePoint;
      DecodeUtf8(folded, pos, result);
      fold = static_cast<char16_t>(result);
    }
    return fold;
  }

 private:
  std::vector<char16_t> folds_;  // 0 for not asked yet; no character folds to U+0000
};

// The most bytes PutFoldedComponent writes for raw: three for a byte that is not UTF-8,
// six for the four of a character beyond the BMP, and the end.
size_t FoldedBound(std::string_view raw) { return 3 * raw.size() + 1; }

// One component at out: the units WindowsNameLess compares after the fold (characters
// beyond the BMP as their surrogates, bytes that are not UTF-8 as U+DC80-DCFF) and its
// end; returns the end. ownFold tells whether it is ASCII without lower-case letters: then
// it is its own fold, and the byte-smallest of the names that fold alike.
char* PutFoldedComponent(char* out, std::string_view raw, UnitFolds& folds, bool& ownFold) {
  ownFold = true;
  size_t pos = 0;
  while (pos < raw.size()) {
    const auto lead = static_cast<unsigned char>(raw[pos]);
    if (lead < 0x80) {
      const bool lower = lead >= 'a' && lead <= 'z';
      ownFold = ownFold && !lower;
      *out++ = static_cast<char>(lower ? lead - 'a' + 'A' : lead);  // all the fold changes in ASCII
      ++pos;
      continue;
    }
    ownFold = false;
    char32_t codePoint;
    if (!DecodeUtf8(raw, pos, codePoint)) {
      out = PutUnit(out, 0xDC00u + lead);
      ++pos;
    } else if (codePoint > 0xFFFF) {
      codePoint -= 0x10000;
      out = PutUnit(out, 0xD800u + (codePoint >> 10));
      out = PutUnit(out, 0xDC00u + (codePoint & 0x3FF));
    } else {
      out = PutUnit(out, folds.Of(codePoint));
    }
  }
  *out++ = kComponentEnd;
  return out;
}

// A folder's component: folded, then its bytes for the names that fold alike, unless it
// is its own fold.
void AppendComponentKey(std::string& key, std::string_view raw, UnitFolds& folds) {
  const size_t used = key.size();
  key.resize(used + FoldedBound(raw));
  bool ownFold;
  key.resize(static_cast<size_t>(PutFoldedComponent(key.data() + used, raw, folds, ownFold) - key.data()));
  if (ownFold) return;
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

std::string_view FileNameOf(std::string_view name) { return name.substr(FileStart(name)); }

// A folder part ("a\\b\\"), each of its components a folder.
void AppendFolderKey(std::string& key, std::string_view folder, UnitFolds& folds) {
  size_t start = 0;
  while (start < folder.size()) {
    size_t end = start;
    while (!IsSeparator(folder[end])) ++end;
    AppendComponentKey(key, folder.substr(start, end - start), folds);
    start = end + 1;
  }
}

// Rows once sorted lie scattered in memory, each text away from its row: reading them in
// order waits on memory once per row unless the texts a few rows ahead are asked for.
constexpr size_t kAhead = 16;
void Prefetch(const void* address) { __builtin_prefetch(address); }

// Text keys side by side in one buffer, so that building them allocates once per row at most.
// Each row's key, in buffers of their own for the shares that made them.
struct Keys {
  std::vector<std::vector<char>> buffers;
  std::vector<const char*> begins;  // per row
  std::vector<uint32_t> lengths;

  explicit Keys(size_t rows) : begins(rows), lengths(rows) {}
};

// Key building reads the rows side by side in a few shares, while the window's thread
// waits for them: nothing changes the rows meanwhile. Below some rows a thread costs more
// than it saves.
int ShareCount(size_t rows) { return static_cast<int>(std::clamp<size_t>(rows / 65536, 1, 4)); }

size_t ShareStart(size_t rows, int shares, int share) {
  return rows * static_cast<size_t>(share) / static_cast<size_t>(shares);
}

// The distinct folder parts of the names, each with its id in the order first met: open
// addressing over one array, as a node per folder would cost an allocation and a miss.
class FolderIds {
 public:
  uint32_t IdOf(std::string_view folder) {
    if (2 * (folders_.size() + 1) > slots_.size()) Grow();
    for (size_t slot = Hash(folder) & (slots_.size() - 1);; slot = (slot + 1) & (slots_.size() - 1)) {
      if (slots_[slot] == 0) {
        folders_.push_back(folder);
        slots_[slot] = static_cast<uint32_t>(folders_.size());
        return slots_[slot] - 1;
      }
      if (folders_[slots_[slot] - 1] == folder) return slots_[slot] - 1;
    }
  }
  const std::vector<std::string_view>& Folders() const { return folders_; }

 private:
  static size_t Hash(std::string_view text) {
    uint64_t hash = 0xCBF29CE484222325u;  // FNV-1a
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    return static_cast<size_t>(hash ^ (hash >> 32));
  }
  void Grow() {
    slots_.assign(std::max<size_t>(64, slots_.size() * 2), 0);
    for (size_t id = 0; id < folders_.size(); ++id) {
      size_t slot = Hash(folders_[id]) & (slots_.size() - 1);
      while (slots_[slot] != 0) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = static_cast<uint32_t>(id + 1);
    }
  }

  std::vector<uint32_t> slots_;  // an id + 1, 0 for an empty slot
  std::vector<std::string_view> folders_;
};

// A row's key is its folder's rank among the list's folders, four bytes, then its file's
// name folded: a folder's key begins every key within it, so ranks keep the order while
// each folder is folded once, and the sort compares short keys. Names that fold alike in
// one folder are told apart by their bytes only when they meet (see SortByKeys). Rows
// mostly come folder by folder, so the row before usually names the folder already.
Keys NameKeys(const std::vector<FileEntry>& rows) {
  struct Share {
    FolderIds folderIds;
    std::vector<uint32_t> folderOf;  // per row of the share
    std::vector<size_t> starts;
  };
  const int shareCount = ShareCount(rows.size());
  std::vector<Share> shares(static_cast<size_t>(shareCount));
  Keys keys(rows.size());
  keys.buffers.resize(shares.size());
  RunShares(shareCount, [&](int index) {
    Share& share = shares[static_cast<size_t>(index)];
    std::vector<char>& bytes = keys.buffers[static_cast<size_t>(index)];
    const size_t first = ShareStart(rows.size(), shareCount, index);
    const size_t last = ShareStart(rows.size(), shareCount, index + 1);
    UnitFolds folds;
    share.folderOf.resize(last - first);
    share.starts.reserve(last - first);
    size_t total = 0;
    for (size_t i = first; i < last; ++i) total += rows[i].FileName.size();
    bytes.resize(total + (last - first) * 8);
    size_t used = 0;
    std::string_view previous;
    uint32_t previousId = 0;
    for (size_t i = first; i < last; ++i) {
      if (i + kAhead < last) Prefetch(rows[i + kAhead].FileName.data());
      const std::string_view name = rows[i].FileName;
      const size_t fileStart = FileStart(name);
      const std::string_view folder = name.substr(0, fileStart);
      if (i == first || folder != previous) {
        previous = folder;
        previousId = share.folderIds.IdOf(folder);
      }
      share.folderOf[i - first] = previousId;
      const std::string_view file = name.substr(fileStart);
      if (bytes.size() - used < 4 + FoldedBound(file)) bytes.resize(2 * bytes.size() + 4 + FoldedBound(file));
      share.starts.push_back(used);
      used += 4;  // the folder's rank, once the folders are ranked
      bool ownFold;
      used = static_cast<size_t>(PutFoldedComponent(bytes.data() + used, file, folds, ownFold) - bytes.data());
    }
    bytes.resize(used);
    share.starts.push_back(used);
  });

  // The shares' folders as one list, ranked by their keys.
  FolderIds folderIds;
  std::vector<std::vector<uint32_t>> idOf(shares.size());
  for (size_t index = 0; index < shares.size(); ++index) {
    for (std::string_view folder : shares[index].folderIds.Folders()) idOf[index].push_back(folderIds.IdOf(folder));
  }
  const std::vector<std::string_view>& folders = folderIds.Folders();
  UnitFolds folds;
  std::vector<std::string> folderKeys(folders.size());
  for (size_t id = 0; id < folders.size(); ++id) AppendFolderKey(folderKeys[id], folders[id], folds);
  std::vector<uint32_t> byKey(folders.size());
  for (uint32_t id = 0; id < byKey.size(); ++id) byKey[id] = id;
  std::sort(byKey.begin(), byKey.end(), [&](uint32_t a, uint32_t b) { return folderKeys[a] < folderKeys[b]; });
  // Folders of equal keys ("a/b/" and "a\\b\\") share a rank, so their rows tie.
  std::vector<uint32_t> rank(folders.size());
  for (size_t i = 0, next = 0; i < byKey.size(); ++i) {
    if (i > 0 && folderKeys[byKey[i]] != folderKeys[byKey[i - 1]]) ++next;
    rank[byKey[i]] = static_cast<uint32_t>(next);
  }
  RunShares(shareCount, [&](int index) {
    const Share& share = shares[static_cast<size_t>(index)];
    std::vector<char>& bytes = keys.buffers[static_cast<size_t>(index)];
    const size_t first = ShareStart(rows.size(), shareCount, index);
    for (size_t i = 0; i < share.folderOf.size(); ++i) {
      char* key = bytes.data() + share.starts[i];
      const uint32_t r = rank[idOf[static_cast<size_t>(index)][share.folderOf[i]]];
      for (size_t b = 0; b < 4; ++b) key[b] = static_cast<char>(r >> (24 - 8 * b));
      keys.begins[first + i] = key;
      keys.lengths[first + i] = static_cast<uint32_t>(share.starts[i + 1] - share.starts[i]);
    }
  });
  return keys;
}

Keys DigestKeys(const std::vector<FileEntry>& rows) {
  Keys keys(rows.size());
  size_t total = 0;
  for (const FileEntry& row : rows) total += row.MD5.size();
  std::vector<char>& bytes = keys.buffers.emplace_back(total);
  char* out = bytes.data();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i + kAhead < rows.size()) Prefetch(rows[i + kAhead].MD5.data());
    keys.begins[i] = out;
    keys.lengths[i] = static_cast<uint32_t>(rows[i].MD5.size());
    for (char c : rows[i].MD5) *out++ = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return keys;
}

struct Item {
  uint64_t head;  // eight bytes of the key from the depth reached, big-endian, zero past its end
  uint32_t row;
};

// A stable sort of items on the low bytes of their heads (the higher ones all equal). A
// range too large for the cache is split on its highest byte that differs, each part
// sorted on its own; a smaller one goes least significant byte first, one counting pass
// for all its bytes, no pass for a byte that all heads share. A few items go by
// insertion, stable as well.
void SortByHead(Item* first, Item* last, std::vector<Item>& scratch, int bytes = 8) {
  constexpr size_t kCacheItems = 1 << 15;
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
    for (int digit = 0; digit < bytes; ++digit) ++counts[digit][(it->head >> (8 * digit)) & 0xFF];
  }
  auto shared = [&](int digit) { return counts[digit][(first->head >> (8 * digit)) & 0xFF] == count; };
  int top = bytes - 1;
  while (top >= 0 && shared(top)) --top;
  if (top < 0) return;
  auto scatter = [&](int digit, const Item* from, Item* to) {
    size_t* digitCounts = counts[digit];
    size_t offset = 0;
    for (size_t value = 0; value < 256; ++value) offset += std::exchange(digitCounts[value], offset);
    for (const Item* it = from; it < from + count; ++it) to[digitCounts[(it->head >> (8 * digit)) & 0xFF]++] = *it;
  };
  if (count > kCacheItems && top > 0) {
    size_t starts[257];
    starts[0] = 0;
    for (size_t value = 0; value < 256; ++value) starts[value + 1] = starts[value] + counts[top][value];
    scatter(top, first, scratch.data());
    std::copy(scratch.data(), scratch.data() + count, first);
    for (size_t value = 0; value < 256; ++value) {
      if (starts[value + 1] - starts[value] > 1) {
        SortByHead(first + starts[value], first + starts[value + 1], scratch, top);
      }
    }
    return;
  }
  Item* from = first;
  Item* to = scratch.data();
  for (int digit = 0; digit <= top; ++digit) {
    if (shared(digit)) continue;
    scatter(digit, from, to);
    std::swap(from, to);
  }
  if (from != first) std::copy(from, from + count, first);
}

uint64_t HeadAt(const Keys& keys, uint32_t row, size_t depth) {
  const char* key = keys.begins[row];
  const size_t length = keys.lengths[row];
  uint64_t head = 0;
  for (size_t i = depth; i < depth + 8; ++i) {
    head <<= 8;
    if (i < length) head |= static_cast<unsigned char>(key[i]);
  }
  return head;
}

// Sorts on eight bytes of the keys, then each run that ties on them by the next eight:
// the sort reads the items, not keys spread over the buffer. A run of keys that all end
// within their eight bytes is a run of equal keys, as the zeros past a key's end never
// tie with a longer key (no name's key begins another, digests hold no NUL): tieBreak
// may order it further, stably. Descending sorts the heads' complements, which reverses
// their order and keeps ties as they are.
template <typename TieBreak>
void SortByKeys(std::vector<Item>& items, const Keys& keys, bool descending, TieBreak tieBreak) {
  const uint64_t flip = descending ? ~uint64_t{0} : 0;
  struct Run {
    size_t begin, end, depth;
  };
  auto longer = [&keys](const Item& item, size_t depth) { return keys.lengths[item.row] > depth + 8; };
  // Sorts a run on its eight bytes and hands on the runs that tie on them.
  auto sortRun = [&](const Run& run, std::vector<Item>& scratch, std::vector<Run>& ties) {
    // Past the first bytes the items come in another order than their keys: where a key
    // lies is asked for well ahead, its bytes a little ahead.
    for (size_t i = run.begin; i < run.end; ++i) {
      if (i + 2 * kAhead < run.end) Prefetch(&keys.begins[items[i + 2 * kAhead].row]);
      if (i + kAhead < run.end) Prefetch(keys.begins[items[i + kAhead].row] + run.depth);
      items[i].head = HeadAt(keys, items[i].row, run.depth) ^ flip;
    }
    SortByHead(items.data() + run.begin, items.data() + run.end, scratch);
    for (size_t first = run.begin; first < run.end;) {
      size_t last = first + 1;
      bool goesOn = longer(items[first], run.depth);
      for (; last < run.end && items[last].head == items[first].head; ++last) {
        goesOn = goesOn || longer(items[last], run.depth);
      }
      if (last - first > 1) {
        if (goesOn) {
          ties.push_back({first, last, run.depth + 8});
        } else {
          tieBreak(items.data() + first, items.data() + last);
        }
      }
      first = last;
    }
  };
  // The first bytes of all the items on this thread, then the runs that tie on them, which
  // share no item, side by side.
  std::vector<Item> scratch;
  std::vector<Run> ties;
  sortRun({0, items.size(), 0}, scratch, ties);
  const int shareCount = ShareCount(items.size());
  RunShares(shareCount, [&](int share) {
    std::vector<Item> shareScratch;
    std::vector<Run> runs;
    for (size_t next = static_cast<size_t>(share); next < ties.size(); next += static_cast<size_t>(shareCount)) {
      runs.push_back(ties[next]);
      while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        sortRun(run, shareScratch, runs);
      }
    }
  });
}

std::vector<uint32_t> OrderOf(const std::vector<Item>& items) {
  std::vector<uint32_t> order(items.size());
  for (size_t i = 0; i < items.size(); ++i) order[i] = items[i].row;
  return order;
}

}  // namespace

void PermuteRows(std::vector<FileEntry>& rows, const std::vector<uint32_t>& from) {
  std::vector<bool> placed(from.size());
  for (size_t start = 0; start < from.size(); ++start) {
    if (placed[start]) continue;
    FileEntry held = std::move(rows[start]);
    // A cycle visits the rows in an order only from tells: a second walk a few places
    // ahead asks for each row before the move reaches it.
    size_t ahead = start;
    for (size_t i = 0; i < kAhead; ++i) ahead = from[ahead];
    for (size_t at = start;;) {
      placed[at] = true;
      Prefetch(&rows[ahead]);
      ahead = from[ahead];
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
  std::vector<uint32_t> to(from.size());
  for (size_t i = 0; i < from.size(); ++i) to[from[i]] = static_cast<uint32_t>(i);
  PermuteRows(rows, to);
}

std::vector<uint32_t> SortedOrder(const std::vector<FileEntry>& rows, int column, bool descending) {
  std::vector<Item> items(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) items[i].row = static_cast<uint32_t>(i);
  switch (column) {
    case kColumnFileName:
      SortByKeys(items, NameKeys(rows), descending, [&rows, descending](Item* first, Item* last) {
        std::stable_sort(first, last, [&rows, descending](const Item& a, const Item& b) {
          const std::string_view x = FileNameOf(rows[a.row].FileName);
          const std::string_view y = FileNameOf(rows[b.row].FileName);
          return descending ? y < x : x < y;
        });
      });
      break;
    case kColumnMD5: SortByKeys(items, DigestKeys(rows), descending, [](Item*, Item*) {}); break;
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
