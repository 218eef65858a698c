// Stands for "the user changed the list" in tests that need an unsaved list: an edit the
// history records, which leaves the rows as they were.
#pragma once

#include "model/app_state.h"

namespace tarvelo::testing {

inline void MakeUnsavedEdit(AppState& state) {
  EditStep step(state.entries, EditKind::Replace);
  state.entries.DeleteRow(state.entries.AppendEntry({}));
}

}  // namespace tarvelo::testing
