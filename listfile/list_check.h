// Lints an update list before it is published: the rows a client would trip over.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/entry_list.h"

namespace tarvelo {

enum class ListProblem {
  Unsafe,       // the name is not safe to join to a folder (IsSafeListName)
  Duplicate,    // one file on a Windows client with an earlier row (WindowsNameKey)
  LongName,     // more UTF-16 units than kMaxListNameUnits
  EmptyDigest,  // the file could not be read when the list was made
  BadDigest,    // not 32 digits 0-9 and A-F, as the tool and VF.dll write them
  BadSize,      // negative, or size and digest disagree on whether the file is empty
  NotGbk,       // a character GBK cannot hold, so the XML and CSV forms cannot carry it
  ShortName,    // a component shaped as an 8.3 short name, which may reach another file (HasShortNameShape)
};

// Every problem, in the order of the enum, for reports that count each.
inline constexpr ListProblem kListProblems[] = {ListProblem::Unsafe,    ListProblem::Duplicate,
                                                ListProblem::LongName,  ListProblem::EmptyDigest,
                                                ListProblem::BadDigest, ListProblem::BadSize,
                                                ListProblem::NotGbk,    ListProblem::ShortName};

// A client without long-path support opens no path longer than MAX_PATH, 260 UTF-16
// units with the closing null. A name of at most 200 leaves 59 for the folder it is
// installed in and the separator before it: C:\Program Files (x86)\ and a folder name
// of a few dozen characters.
inline constexpr size_t kMaxListNameUnits = 200;

struct ListFinding {
  ListProblem problem;
  std::string name;
};

// The word a finding is printed with.
const char* ListProblemWord(ListProblem problem);

// Findings in row order, a row's findings in the order of ListProblem.
std::vector<ListFinding> CheckListRows(const std::vector<FileEntry>& rows);

}  // namespace tarvelo
