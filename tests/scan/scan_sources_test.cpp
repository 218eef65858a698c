/*
 * Pins how a list of given paths becomes a scan's sources and its proposed root. A table of lists
 * runs through CollectScanSources, then ProposedRoot is called alone on single paths. Inputs and
 * expectations both pass through P, so the cases hold with either separator.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_system.h"
#include "scan/scan_sources.h"

namespace tarvelo {
namespace {

// Paths written with '|' for the platform's separator.
std::string P(std::string path) {
  for (char& c : path) {
    if (c == '|') c = kPathSeparator;
  }
  return path;
}

std::vector<std::string> P(std::vector<std::string> paths) {
  for (std::string& path : paths) path = P(path);
  return paths;
}

TEST(ScanSources, RepeatsFoldedOnAToZAreOneSourceAndTheRootIsTheLastOnesFolder) {
  struct Case {
    const char* what;
    std::vector<std::string> given;
    std::vector<std::string> paths;
    std::string root;
  };
  const Case cases[] = {
      {"none", {}, {}, ""},
      {"one file", {"|d|pub|a.txt"}, {"|d|pub|a.txt"}, "|d|pub|"},
      {"the last one proposes the root", {"|d|pub|a.txt", "|d|pub|bin"}, {"|d|pub|a.txt", "|d|pub|bin"}, "|d|pub|"},
      {"a repeat in other case", {"|d|Pub|A.txt", "|d|pub|bin", "|d|PUB|a.TXT"}, {"|d|Pub|A.txt", "|d|pub|bin"},
       "|d|pub|"},
      {"a repeat proposes nothing", {"|d|x|b", "|e|y|c", "|d|x|B"}, {"|d|x|b", "|e|y|c"}, "|e|y|"},
      // Only A-Z fold: these are two names.
      {"letters beyond ASCII", {"|d|\xC3\x84.txt", "|d|\xC3\xA4.txt"}, {"|d|\xC3\x84.txt", "|d|\xC3\xA4.txt"}, "|d|"},
  };
  for (const Case& c : cases) {
    // In the last repeat case |d|x|B folds to the first path and is dropped, so the root comes
    // from |e|y|c and is |e|y|.
    const ScanSources sources = CollectScanSources(P(c.given));
    EXPECT_EQ(sources.paths, P(c.paths)) << c.what;
    EXPECT_EQ(sources.proposedRoot, P(c.root)) << c.what;
  }
}

TEST(ScanSources, TheProposedRootEndsInOneSeparator) {
  EXPECT_EQ(ProposedRoot(P("|d|pub|")), P("|d|pub|"));
  EXPECT_EQ(ProposedRoot(P("|d|pub|bin")), P("|d|pub|"));
  // A name without a separator has no folder to keep, and the result is a lone separator.
  EXPECT_EQ(ProposedRoot("bare"), P("|"));
}

}  // namespace
}  // namespace tarvelo
