#include "model/edit_journal.h"

#include <utility>

#include "model/row_order.h"

namespace tarvelo {
namespace {

// A cell change packs its row into the low 30 bits and its column into the top two, so columns
// must stay below 4. Row 5, column 2 is stored as 5 + 2 * 2^30 = 2147483653.
constexpr uint32_t kRowBits = 30;
constexpr uint32_t kRowMask = (uint32_t{1} << kRowBits) - 1;

// Trades each changed cell's text with the one the change holds, visiting the changes
// last to first for an undo and first to last for a redo. The texts are read from the
// buffer's end and the traded ones appended in visiting order, so the next pass, which
// visits the other way, finds its texts at the end in turn.
void TradeCells(EditJournal::CellChanges& cells, std::vector<FileEntry>& rows, bool lastFirst) {
  std::string traded;
  traded.reserve(cells.texts.size());
  size_t end = cells.texts.size();
  auto trade = [&](EditJournal::CellChanges::Change& change) {
    // With "A" and then "BC" recorded, texts is "ABC". An undo starts with end at 3, takes "BC"
    // from index 1, then "A" from index 0.
    const size_t start = end - change.length;
    const size_t row = change.rowAndColumn & kRowMask;
    std::string* cell = row < rows.size() ? CellOf(rows[row], static_cast<int>(change.rowAndColumn >> kRowBits)) : nullptr;
    // Measured before assign gives the cell its new text.
    const size_t length = cell ? cell->size() : 0;
    if (cell) {
      traded.append(*cell);
      cell->assign(cells.texts, start, change.length);
    }
    // Overwritten last, because the start and the copy above need the old length.
    change.length = static_cast<uint32_t>(length);
    end = start;
  };
  if (lastFirst) {
    for (auto it = cells.changes.rbegin(); it != cells.changes.rend(); ++it) trade(*it);
  } else {
    for (auto& change : cells.changes) trade(change);
  }
  cells.texts = std::move(traded);
}

void UndoChange(EditJournal::Change& change, std::vector<FileEntry>& rows) {
  if (auto* cells = std::get_if<EditJournal::CellChanges>(&change)) {
    TradeCells(*cells, rows, /*lastFirst=*/true);
  } else if (auto* removed = std::get_if<EditJournal::RemovedRows>(&change)) {
    PutRowsBack(rows, removed->positions, std::move(removed->rows));
    removed->rows.clear();
  } else if (auto* appended = std::get_if<EditJournal::AppendedRows>(&change)) {
    const auto first = rows.end() - static_cast<std::ptrdiff_t>(appended->count);
    appended->rows.assign(std::make_move_iterator(first), std::make_move_iterator(rows.end()));
    rows.erase(first, rows.end());
  } else if (auto* reordered = std::get_if<EditJournal::ReorderedRows>(&change)) {
    UnpermuteRows(rows, reordered->from);
  }
}

void RedoChange(EditJournal::Change& change, std::vector<FileEntry>& rows) {
  if (auto* cells = std::get_if<EditJournal::CellChanges>(&change)) {
    TradeCells(*cells, rows, /*lastFirst=*/false);
  } else if (auto* removed = std::get_if<EditJournal::RemovedRows>(&change)) {
    removed->rows = TakeRows(rows, removed->positions);
  } else if (auto* appended = std::get_if<EditJournal::AppendedRows>(&change)) {
    rows.insert(rows.end(), std::make_move_iterator(appended->rows.begin()),
                std::make_move_iterator(appended->rows.end()));
    appended->rows.clear();
    appended->rows.shrink_to_fit();
  } else if (auto* reordered = std::get_if<EditJournal::ReorderedRows>(&change)) {
    PermuteRows(rows, reordered->from);
  }
}

size_t RowsBytes(const std::vector<FileEntry>& rows) {
  size_t bytes = rows.size() * sizeof(FileEntry);
  for (const FileEntry& row : rows) bytes += row.FileName.size() + row.MD5.size() + row.SizeText.size();
  return bytes;
}

size_t ChangeBytes(const EditJournal::Change& change) {
  if (auto* cells = std::get_if<EditJournal::CellChanges>(&change)) {
    return cells->changes.size() * sizeof(EditJournal::CellChanges::Change) + cells->texts.size();
  }
  if (auto* removed = std::get_if<EditJournal::RemovedRows>(&change)) {
    return removed->positions.size() * sizeof(uint32_t) + RowsBytes(removed->rows);
  }
  if (auto* appended = std::get_if<EditJournal::AppendedRows>(&change)) return RowsBytes(appended->rows);
  return std::get<EditJournal::ReorderedRows>(change).from.size() * sizeof(uint32_t);
}

}  // namespace

void EditJournal::Begin(EditKind kind, std::string note, RowOrder order) {
  if (depth_++ == 0) open_ = Step{kind, 0, std::move(note), {}, order, {}, {}};
}

void EditJournal::End(RowOrder order) {
  if (depth_ == 0 || --depth_ > 0) return;
  if (!open_->changes.empty()) {
    open_->orderAfter = order;
    open_->id = nextId_++;
    done_.push_back(std::move(*open_));
  }
  open_.reset();
}

// Callers check Recording first, as open_ must hold a step. Because the redo steps are dropped
// here and not in Begin, a step that ends up empty leaves them alone.
EditJournal::Step& EditJournal::Open() {
  // The first change of a step makes what was undone before unreachable.
  if (open_->changes.empty()) undone_.clear();
  return *open_;
}

void EditJournal::CellChanging(int row, int column, std::string_view oldText) {
  if (!Recording()) return;
  Step& step = Open();
  // Neighbouring cell changes share one entry. A removal or an append in between starts a new one,
  // which keeps the order that undo has to reverse.
  if (step.changes.empty() || !std::holds_alternative<CellChanges>(step.changes.back())) {
    step.changes.emplace_back(CellChanges{});
  }
  auto& cells = std::get<CellChanges>(step.changes.back());
  cells.texts.append(oldText);
  cells.changes.push_back({static_cast<uint32_t>(row) | (static_cast<uint32_t>(column) << kRowBits),
                           static_cast<uint32_t>(oldText.size())});
}

void EditJournal::RowsRemoved(std::vector<uint32_t> positions, std::vector<FileEntry> rows) {
  if (!Recording() || positions.empty()) return;
  Open().changes.emplace_back(RemovedRows{std::move(positions), std::move(rows)});
}

void EditJournal::RowAppended() {
  if (!Recording()) return;
  Step& step = Open();
  if (!step.changes.empty()) {
    if (auto* appended = std::get_if<AppendedRows>(&step.changes.back())) {
      ++appended->count;
      return;
    }
  }
  step.changes.emplace_back(AppendedRows{1, {}});
}

void EditJournal::RowsReordered(std::vector<uint32_t> from) {
  if (!Recording() || from.empty()) return;
  Open().changes.emplace_back(ReorderedRows{std::move(from)});
}

std::optional<EditKind> EditJournal::NextUndo() const {
  if (Recording() || done_.empty()) return std::nullopt;
  return done_.back().kind;
}

std::optional<EditKind> EditJournal::NextRedo() const {
  if (Recording() || undone_.empty()) return std::nullopt;
  return undone_.back().kind;
}

bool EditJournal::Undo(std::vector<FileEntry>& rows, std::string& note, RowOrder& order) {
  if (!NextUndo()) return false;
  Step step = std::move(done_.back());
  done_.pop_back();
  for (auto it = step.changes.rbegin(); it != step.changes.rend(); ++it) UndoChange(*it, rows);
  step.noteAfter = std::exchange(note, step.noteBefore);
  order = step.orderBefore;
  undone_.push_back(std::move(step));
  return true;
}

bool EditJournal::Redo(std::vector<FileEntry>& rows, std::string& note, RowOrder& order) {
  if (!NextRedo()) return false;
  Step step = std::move(undone_.back());
  undone_.pop_back();
  for (Change& change : step.changes) RedoChange(change, rows);
  step.noteBefore = std::exchange(note, step.noteAfter);
  order = step.orderAfter;
  done_.push_back(std::move(step));
  return true;
}

bool EditJournal::Modified() const {
  const uint64_t at = done_.empty() ? 0 : done_.back().id;
  // Ids are not reused, so a new step cannot pass for the saved one: save at id 2, undo to 1, make
  // a change, and the top is 3.
  return at != savedAt_ || (open_ && !open_->changes.empty());
}

void EditJournal::MarkSaved() { savedAt_ = done_.empty() ? 0 : done_.back().id; }

void EditJournal::Clear() {
  done_.clear();
  undone_.clear();
  // The open step itself is kept, because the End still to come reads it.
  if (open_) open_->changes.clear();
  savedAt_ = 0;
}

size_t EditJournal::HeldBytes() const {
  size_t bytes = 0;
  for (const std::vector<Step>* steps : {&done_, &undone_}) {
    for (const Step& step : *steps) {
      bytes += step.noteBefore.size() + step.noteAfter.size();
      for (const Change& change : step.changes) bytes += ChangeBytes(change);
    }
  }
  return bytes;
}

}  // namespace tarvelo
