/*
 * Turns a command away while a job runs; marking one is left to JobScope.
 */
#include "model/job.h"

namespace tarvelo {

bool RefuseWhileBusy(const AppState& state, UiPort& port, WindowId owner) {
  if (!state.Busy()) return false;
  port.ShowMessage(owner, kBusyMessage, kBusyCaption, MessageIcon::Error);
  return true;
}

}  // namespace tarvelo
