/*
 * Goes through the rows once and collects a finding for each rule a row breaks, without changing
 * the rows or stopping at the first problem. The names already met are kept in a set for the
 * length of one call. The tests run in enum order, which is what gives a row's findings the order
 * the header promises.
 */
#include "listfile/list_check.h"

#include <unordered_set>

#include "common/gbk.h"
#include "common/safe_list_name.h"
#include "common/short_name.h"
#include "common/utf8.h"
#include "common/windows_name.h"

namespace tarvelo {
namespace {

// MD5 of zero bytes, in capitals because it is compared as plain text.
constexpr char kEmptyFileDigest[] = "D41D8CD98F00B204E9800998ECF8427E";

bool IsWellFormedDigest(const std::string& digest) {
  if (digest.size() != 32) return false;
  for (char c : digest) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace

const char* ListProblemWord(ListProblem problem) {
  switch (problem) {
    case ListProblem::Unsafe: return "unsafe";
    case ListProblem::Duplicate: return "duplicate";
    case ListProblem::LongName: return "long-name";
    case ListProblem::EmptyDigest: return "empty-digest";
    case ListProblem::BadDigest: return "bad-digest";
    case ListProblem::BadSize: return "bad-size";
    case ListProblem::NotGbk: return "not-gbk";
    case ListProblem::ShortName: return "short-name";
  }
  return "";
}

std::vector<ListFinding> CheckListRows(const std::vector<FileEntry>& rows) {
  std::vector<ListFinding> findings;
  std::unordered_set<std::string> named;
  for (const FileEntry& row : rows) {
    auto report = [&](ListProblem problem) { findings.push_back({problem, row.FileName}); };
    if (!IsSafeListName(row.FileName)) report(ListProblem::Unsafe);
    // insert fails for a key already present: three rows of one key give two findings, the first
    // row none.
    if (!named.insert(WindowsNameKey(row.FileName)).second) report(ListProblem::Duplicate);
    if (Utf16Length(row.FileName) > kMaxListNameUnits) report(ListProblem::LongName);
    // At most one finding comes from this chain, so size is judged only against a well-formed
    // digest. Size 0 with another digest, or 5 with the empty file's, is BadSize; -1 needs its own
    // test, since with an ordinary digest both sides would be false.
    if (row.MD5.empty()) {
      report(ListProblem::EmptyDigest);
    } else if (!IsWellFormedDigest(row.MD5)) {
      report(ListProblem::BadDigest);
    } else if (row.Size < 0 || (row.Size == 0) != (row.MD5 == kEmptyFileDigest)) {
      report(ListProblem::BadSize);
    }
    if (!Utf8ToGbk(row.FileName)) report(ListProblem::NotGbk);
    if (NamesAShortName(row.FileName)) report(ListProblem::ShortName);
  }
  return findings;
}

}  // namespace tarvelo
