// The history of the rows, step by step, for undo and redo. A step keeps only what it
// changed: the other text of each changed cell, the rows it removed, how many rows it
// appended and, for a sort, where each row came from. Undoing a step trades those with
// the rows' present state, so the same step holds what its redo needs, and a step costs
// no copy of the list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/file_entry.h"

namespace tarvelo {

// What a step did, as the commands that make steps name it.
enum class EditKind { Delete, Replace, Cleanup, Processing, Load, Sort };

// The column the rows are known to be sorted by (0 for none) and which way.
struct RowOrder {
  int column = 0;
  bool descending = false;
  bool operator==(const RowOrder&) const = default;
};

class EditJournal {
 public:
  // Changes between Begin and End are one step. A Begin inside a step joins that step,
  // so a command that calls another stays one step. A step that changed nothing leaves
  // no trace. note is the text to give back when the step is undone (see Undo), order
  // the rows' order before the step; End takes the one after it.
  void Begin(EditKind kind, std::string note, RowOrder order);
  void End(RowOrder order);
  bool Recording() const { return depth_ > 0; }

  // Told by the rows of each change while recording: a cell's text before it changes,
  // rows removed (their positions before the removal, ascending, and the rows
  // themselves), a row appended at the end, the rows put in a new order (the place each
  // came from, as PermuteRows takes it).
  void CellChanging(int row, int column, std::string_view oldText);
  void RowsRemoved(std::vector<uint32_t> positions, std::vector<FileEntry> rows);
  void RowAppended();
  void RowsReordered(std::vector<uint32_t> from);

  std::optional<EditKind> NextUndo() const;
  std::optional<EditKind> NextRedo() const;
  // Takes back the last step, or does again the last step taken back; false when there
  // is none or a step is being recorded. note holds the text of the moment and receives
  // the one of the state the rows return to: the status text before a step comes back on
  // its undo, and the one before that undo on its redo. order receives the rows' order
  // of the state they return to.
  bool Undo(std::vector<FileEntry>& rows, std::string& note, RowOrder& order);
  bool Redo(std::vector<FileEntry>& rows, std::string& note, RowOrder& order);

  // Whether the rows differ from those last saved, as far as the history knows: a step
  // recorded since, or one undone or redone past the save.
  bool Modified() const;
  void MarkSaved();
  // Forgets every step; the rows as they are count as saved.
  void Clear();
  // What the steps hold, in bytes: their texts, rows, positions and notes.
  size_t HeldBytes() const;

  // The texts of a run of cell changes, in one buffer. Each change's text is taken from
  // the buffer's end, so a pass in either direction reads them in its own order.
  struct CellChanges {
    struct Change {
      uint32_t rowAndColumn;  // the column in the top two bits
      uint32_t length;        // of its text in the buffer
    };
    std::vector<Change> changes;
    std::string texts;
  };
  struct RemovedRows {
    std::vector<uint32_t> positions;
    std::vector<FileEntry> rows;  // empty while the rows are back in the list
  };
  struct AppendedRows {
    size_t count = 0;
    std::vector<FileEntry> rows;  // filled while the rows are out of the list
  };
  struct ReorderedRows {
    std::vector<uint32_t> from;
  };
  using Change = std::variant<CellChanges, RemovedRows, AppendedRows, ReorderedRows>;

 private:
  struct Step {
    EditKind kind;
    uint64_t id;
    std::string noteBefore;
    std::string noteAfter;
    RowOrder orderBefore;
    RowOrder orderAfter;
    std::vector<Change> changes;
  };

  Step& Open();

  std::vector<Step> done_;
  std::vector<Step> undone_;  // the last undone at the back
  std::optional<Step> open_;
  int depth_ = 0;
  uint64_t nextId_ = 1;
  uint64_t savedAt_ = 0;  // the id of the top done step at the last save; 0 for none
};

}  // namespace tarvelo
