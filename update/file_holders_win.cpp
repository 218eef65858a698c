/*
 * Asks the Windows Restart Manager which processes use a file and turns them into display strings.
 * A RestartSession spans the whole query and ends on every return path. Any failure gives an empty
 * list, which a caller cannot tell from a file nobody holds.
 */
#include <windows.h>
// After <windows.h>, which it needs.
#include <restartmanager.h>

#include "common/utf8.h"
#include "update/file_holders.h"

namespace tarvelo {
namespace {

class RestartSession {
 public:
  RestartSession() {
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    // The flag, not the handle's value, tells the destructor whether there is a session to end.
    started_ = RmStartSession(&handle_, 0, key) == ERROR_SUCCESS;
  }
  RestartSession(const RestartSession&) = delete;
  RestartSession& operator=(const RestartSession&) = delete;
  ~RestartSession() {
    if (started_) RmEndSession(handle_);
  }
  bool Started() const { return started_; }
  DWORD Handle() const { return handle_; }

 private:
  DWORD handle_ = 0;
  bool started_ = false;
};

}  // namespace

std::vector<std::string> ProgramsHoldingFile(const std::string& path) {
  RestartSession session;
  if (!session.Started()) return {};
  std::wstring wide = Utf8ToWide(path);
  LPCWSTR files[] = {wide.c_str()};
  if (RmRegisterResources(session.Handle(), 1, files, 0, nullptr, 0, nullptr) != ERROR_SUCCESS) return {};
  // The list can grow between the two calls; a few tries settle it.
  std::vector<RM_PROCESS_INFO> processes;
  bool listed = false;
  for (int attempt = 0; attempt < 4 && !listed; ++attempt) {
    UINT needed = 0;
    UINT count = static_cast<UINT>(processes.size());
    DWORD reasons = 0;
    // The first call passes no buffer. With two holders it answers ERROR_MORE_DATA and needed = 2;
    // the second call then fills two entries.
    const DWORD status = RmGetList(session.Handle(), &needed, &count, processes.empty() ? nullptr : processes.data(),
                                   &reasons);
    if (status == ERROR_SUCCESS) {
      // The list may have shrunk since it was sized, so entries that were not filled are dropped.
      processes.resize(count);
      listed = true;
    } else if (status == ERROR_MORE_DATA) {
      processes.resize(needed);
    } else {
      return {};
    }
  }
  if (!listed) return {};
  std::vector<std::string> holders;
  for (const RM_PROCESS_INFO& process : processes) {
    holders.push_back(WideToUtf8(process.strAppName) + " (process " +
                      std::to_string(process.Process.dwProcessId) + ")");
  }
  return holders;
}

}  // namespace tarvelo
