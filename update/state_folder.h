// Where the updater keeps its state: one folder inside the install folder, on the same
// volume, so that moving a file between it and its place is a rename. It is never part
// of a release: no list names it and verify leaves it out. Nothing in it is believed
// because it is there: a link anywhere in it refuses the run (UntrustedStateEntry), each
// run stages and backs up in folders of its own that no earlier run's leftovers share,
// and the journal and the applied list are read only when every name in them is safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

inline constexpr std::string_view kStateFolderName = ".tarvelo";
// The longest applied list read back.
inline constexpr int64_t kMaxAppliedListBytes = int64_t{1} << 30;

struct StateFolder {
  std::string root;  // the install folder
  std::string path;  // root/.tarvelo
  // The run's own name: its staging and backup folders carry it. Empty only for a journal
  // of the first format, whose folders had none.
  std::string run;

  std::string Lock() const;
  std::string Journal() const;
  std::string DigestCache() const;
  std::string Staging() const;  // staged files, named by number
  // Downloads cut off, kept until a run succeeds so the next one continues them.
  std::string Partial() const;
  std::string Backup() const;   // the old files while a switch runs
  // The list applied last, its bytes as fetched, and its signature when it had one.
  std::string AppliedList() const;
  std::string AppliedSignature() const;
  // What the install has come to trust, kept whatever a later run applies: the highest
  // signed version applied and whether a signed list was ever applied.
  std::string Trust() const;
};

// The state folder of an install folder, with a fresh run name.
StateFolder StateFolderOf(const std::string& installFolder);

// Whether a full path is the state folder of root, for walks that must leave it out.
bool IsStateFolder(const std::string& root, const std::string& fullPath);

// Whether a list name (either separator, any letter case) lies in the state folder.
bool IsInsideStateFolder(std::string_view name);
// Whether a journal target is one of the state files a switch replaces (the applied
// list, its signature, the trust file), in the platform's form.
bool IsStateFileTarget(std::string_view target);

// What makes a state folder unfit to work in: the folder itself, or anything in it or in
// its work folders, is a link or reparse point, or not what its name says (a file where
// a folder belongs). The full path of the first such entry; none when it is fit or does
// not exist yet.
std::optional<std::string> UntrustedStateEntry(const StateFolder& state);

// Renames a work folder that will not go to a name no run uses; its new full path, or
// empty when it could not be renamed either.
std::string SetAside(const StateFolder& state, const std::string& folder);

// Removes the work folders earlier runs left behind (no journal needs them). One that
// cannot be removed is renamed aside, never to be used again; the full paths of those
// left aside this time.
std::vector<std::string> ClearEarlierWorkFolders(const StateFolder& state);

}  // namespace tarvelo
