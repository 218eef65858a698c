/*
 * Sorts the rows by a column as one history step, and tells from the current order which way the
 * next click should go.
 */
#include "app/sort_rows_command.h"

#include "model/job.h"

namespace tarvelo {

bool SortsDescending(const AppState& state, int column) {
  const RowOrder order = state.entries.SortedBy();
  return order.column == column && !order.descending;
}

void SortRowsCommand(AppState& state, UiPort& port, int column, bool descending) {
  if (RefuseWhileBusy(state, port, WindowId::Main)) return;
  // Opened before SortBy, so the step covers the change.
  EditStep step(state.entries, EditKind::Sort, port.StatusText());
  state.entries.SortBy(column, descending);
}

}  // namespace tarvelo
