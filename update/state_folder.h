// Where the updater keeps its state: one folder inside the install folder, on the same
// volume, so that moving a file between it and its place is a rename. It is never part
// of a release: no list names it and verify leaves it out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelo {

inline constexpr std::string_view kStateFolderName = ".tarvelo";
// The longest applied list read back.
inline constexpr int64_t kMaxAppliedListBytes = int64_t{1} << 30;

struct StateFolder {
  std::string root;  // the install folder
  std::string path;  // root/.tarvelo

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

StateFolder StateFolderOf(const std::string& installFolder);

// Whether a full path is the state folder of root, for walks that must leave it out.
bool IsStateFolder(const std::string& root, const std::string& fullPath);

}  // namespace tarvelo
