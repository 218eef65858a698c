// Every change the updater makes to an install folder passes through here, made durable
// one by one, so that the order they happen in is the order a power cut can stop them in;
// or, for renames that do not depend on one another, a batch at a time, each folder
// flushed once at the batch's end.
// Every change stays inside the install folder (durable_files.h).
// Test builds (configured with TARVELO_FAULT_SEAM) can end the process right after the
// Nth change, without any cleanup, as a power cut would: TARVELO_FAULT_AFTER=N in the
// environment; or make the Nth change fail with the system code CODE instead of being
// made, as a full disk or a locked file would: TARVELO_FAULT_FAIL=N:CODE. Other builds
// ignore both variables.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tarvelo {

// The status a test build's process ends with when the fault stops it.
inline constexpr int kFaultExitStatus = 86;

// Starts a run's count of changes (and reads the fault variables in a test build).
void StartCountingFileChanges();

// The system's code for this thread's last change that failed (kLinkOnTheWay for a link
// on the way); 0 when unknown.
int LastChangeError();
// In a test build, the code a change made elsewhere (a staged file written) must fail
// with instead of being made, counting it; else 0.
int InjectedChangeFault();

bool ChangeMakeFolder(const std::string& path);
// A rename within one volume, replacing what had the new name; both folders flushed, or,
// with `flushLater`, added to it for FlushFolders.
bool ChangeRename(const std::string& from, const std::string& to, std::set<std::string>* flushLater = nullptr);
// Flushes each folder; the first that could not be flushed, if any.
std::optional<std::string> FlushFolders(const std::set<std::string>& folders);
// Removals are flushed unless nothing depends on them lasting (what a commit leaves).
enum class Durability { Needed, NotNeeded };
bool ChangeRemoveFile(const std::string& path, Durability durability = Durability::Needed);
bool ChangeRemoveFolder(const std::string& path, Durability durability = Durability::Needed);
// A small file written whole beside its place (WriteFileBeside), flushed, then renamed
// over it as one change: the place holds the old bytes or the new ones, never a part.
bool ChangeWriteFile(const std::string& path, std::string_view bytes);
// Counts a change made elsewhere (a staged file written and flushed).
void CountFileChange();

}  // namespace tarvelo
