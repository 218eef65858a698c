// DiffLists against a plain reference of its rules, on small random lists dense in what
// makes it hard: names that differ in letter case, a name twice in one list, rows
// without a digest, several rows of one content that a move may pair.
#include "listfile/list_diff.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/text.h"

namespace tarvelo {
namespace {

// The rules as the header states them, with maps of folded strings.
ListDiff ReferenceDiff(const std::vector<FileEntry>& oldRows, const std::vector<FileEntry>& newRows) {
  // emplace leaves an existing key alone, so of several rows whose names fold alike the first one
  // wins: "a.txt" followed by "A.TXT" gives one entry, pointing at the "a.txt" row. The map holds
  // pointers into the caller's vectors, which must not change while it is in use.
  auto firstByName = [](const std::vector<FileEntry>& rows) {
    std::map<std::string, const FileEntry*> first;
    for (const FileEntry& row : rows) first.emplace(ToAsciiLower(row.FileName), &row);
    return first;
  };
  const auto oldByName = firstByName(oldRows);
  const auto newByName = firstByName(newRows);
  ListDiff diff;
  for (const FileEntry& row : newRows) {
    const std::string key = ToAsciiLower(row.FileName);
    // Comparing addresses, not contents, skips a later duplicate even when all its fields equal
    // those of the first row. It works only because the loop takes each row by reference; a copy
    // would never match.
    if (newByName.at(key) != &row) continue;
    auto old = oldByName.find(key);
    if (old == oldByName.end()) {
      diff.added.push_back(row);
    } else if (ToAsciiLower(old->second->MD5) != ToAsciiLower(row.MD5) || old->second->Size != row.Size) {
      // Digests are folded only for the comparison; the report keeps each side's own spelling and
      // the new list's spelling of the name. A digest that differs in letter case alone, with the
      // same size, counts as unchanged.
      diff.changed.push_back({row.FileName, old->second->MD5, row.MD5, old->second->Size, row.Size});
    } else {
      ++diff.unchanged;
    }
  }
  for (const FileEntry& row : oldRows) {
    const std::string key = ToAsciiLower(row.FileName);
    if (oldByName.at(key) == &row && newByName.count(key) == 0) diff.removed.push_back(row);
  }
  // The size is part of the key, so rows with equal digests but sizes 1 and 2 are not taken for
  // one content.
  auto content = [](const FileEntry& row) { return ToAsciiLower(row.MD5) + '/' + std::to_string(row.Size); };
  // Each content maps to the indexes of its added rows in new-list order, so that pairing from the
  // front is first come, first served.
  std::map<std::string, std::deque<size_t>> free;
  for (size_t i = 0; i < diff.added.size(); ++i) {
    // An empty digest says nothing about the content. Without this test two unrelated rows of size
    // 0 would pair as a move.
    if (!diff.added[i].MD5.empty()) free[content(diff.added[i])].push_back(i);
  }
  std::vector<bool> paired(diff.added.size(), false);
  std::vector<FileEntry> removed;
  for (const FileEntry& row : diff.removed) {
    auto candidates = row.MD5.empty() ? free.end() : free.find(content(row));
    // A key stays in the map after its queue runs dry. With two removed rows and one added row of
    // the same content, the first removed row becomes the move and the second finds an empty queue
    // and stays removed.
    if (candidates == free.end() || candidates->second.empty()) {
      removed.push_back(row);
      continue;
    }
    const FileEntry& target = diff.added[candidates->second.front()];
    // The row is only marked here and filtered out after the loop, because erasing it from
    // diff.added now would shift the indexes still waiting in the queues.
    paired[candidates->second.front()] = true;
    candidates->second.pop_front();
    diff.moved.push_back({row.FileName, target.FileName, target.MD5, target.Size});
  }
  diff.removed = removed;
  std::vector<FileEntry> added;
  for (size_t i = 0; i < diff.added.size(); ++i) {
    if (!paired[i]) added.push_back(diff.added[i]);
  }
  diff.added = added;
  // This has to follow the filtering of diff.added, since a moved file costs no download. The
  // dereference relies on a fresh ListDiff already holding a sum to add to.
  for (const ChangedFile& file : diff.changed) *diff.downloadBytes += file.newSize;
  for (const FileEntry& row : diff.added) *diff.downloadBytes += row.Size;
  return diff;
}

// Joining name, digest and size lets one vector comparison check the contents, the exact spelling
// and the order of the rows, and gives readable text on failure.
std::vector<std::string> Names(const std::vector<FileEntry>& rows) {
  std::vector<std::string> names;
  for (const FileEntry& row : rows) names.push_back(row.FileName + '|' + row.MD5 + '|' + std::to_string(row.Size));
  return names;
}

// The eight names fold to six and the four digests to three, one of them empty, so collisions are
// frequent even in lists of at most eight rows. Taking remainders of the raw generator output
// keeps the lists the same with every standard library, which the distribution classes do not
// promise.
std::vector<FileEntry> RandomRows(std::mt19937& random) {
  static const char* const kNames[] = {"a.txt", "A.TXT", "b\\c.dll", "B\\C.dll", "d.pak", "e.ini", "f", "g\\h.exe"};
  static const char* const kDigests[] = {"", "0CC175B9C0F1B6A831C399E269772661", "0cc175b9c0f1b6a831c399e269772661",
                                         "D41D8CD98F00B204E9800998ECF8427E"};
  std::vector<FileEntry> rows(random() % 9);
  for (FileEntry& row : rows) {
    row.FileName = kNames[random() % std::size(kNames)];
    row.MD5 = kDigests[random() % std::size(kDigests)];
    row.Size = static_cast<int64_t>(random() % 3);
  }
  return rows;
}

TEST(DiffLists, AgreesWithThePlainRulesOnListsDenseInCaseDuplicatesAndMoves) {
  std::mt19937 random(20270105);
  for (int round = 0; round < 5000; ++round) {
    const std::vector<FileEntry> oldRows = RandomRows(random);
    const std::vector<FileEntry> newRows = RandomRows(random);
    const ListDiff got = DiffLists(oldRows, newRows);
    const ListDiff expected = ReferenceDiff(oldRows, newRows);
    SCOPED_TRACE(testing::PrintToString(Names(oldRows)) + " -> " + testing::PrintToString(Names(newRows)));
    ASSERT_EQ(Names(got.added), Names(expected.added));
    ASSERT_EQ(Names(got.removed), Names(expected.removed));
    // The sizes must agree before the loop, which indexes both vectors by the length of the first.
    ASSERT_EQ(got.moved.size(), expected.moved.size());
    for (size_t i = 0; i < got.moved.size(); ++i) {
      EXPECT_EQ(got.moved[i].oldName, expected.moved[i].oldName);
      EXPECT_EQ(got.moved[i].newName, expected.moved[i].newName);
      EXPECT_EQ(got.moved[i].MD5, expected.moved[i].MD5);
    }
    ASSERT_EQ(got.changed.size(), expected.changed.size());
    for (size_t i = 0; i < got.changed.size(); ++i) {
      EXPECT_EQ(got.changed[i].name, expected.changed[i].name);
      EXPECT_EQ(got.changed[i].oldMD5 + got.changed[i].newMD5, expected.changed[i].oldMD5 + expected.changed[i].newMD5);
    }
    EXPECT_EQ(got.unchanged, expected.unchanged);
    EXPECT_EQ(got.downloadBytes, expected.downloadBytes);
  }
}

}  // namespace
}  // namespace tarvelo
