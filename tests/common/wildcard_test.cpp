/*
 * Checks MatchesWildcard against a table of pattern and name pairs, then MatchesAnyWildcard, which
 * takes a list of patterns and needs one of them to match. The whole name must fit the pattern,
 * not just a part of it.
 */
#include <gtest/gtest.h>

#include "common/wildcard.h"

namespace tarvelo {
namespace {

TEST(Wildcard, MatchesRelativeNames) {
  // In "abcbc" the first 'c' is not the end, so the second '*' has to stretch over "cb" for
  // "a*b*c" to match. The long run of 'a' holds no 'b': a matcher that tries every split between
  // the stars would take very long to say no.
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.pdb", "app.pdb", true},
      {"*.pdb", "bin\\x64\\app.pdb", true},  // '*' crosses separators
      {"*.pdb", "app.PDB", true},
      {"*.pdb", "app.pdbx", false},
      {"logs\\*", "logs\\a.txt", true},
      {"logs\\*", "logs\\old\\b.txt", true},
      {"logs\\*", "mylogs\\a.txt", false},
      {"logs\\*", "logs", false},
      {"LOGS/*", "logs\\a.txt", true},  // '/' in a pattern is a separator too
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"?.txt", "中.txt", true},  // '?' is one character, not one byte
      {"??.txt", "中.txt", false},
      {"É.txt", "é.txt", false},  // only A-Z fold
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYYcZ", false},
      {"a*b*c", "abcbc", true},
      {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"*", "", true},
      {"*", "any\\thing", true},
      {"", "", true},
      {"", "a", false},
      {"a.txt", "a.txt", true},
      {"a.txt", "b\\a.txt", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

TEST(Wildcard, AnyOfSeveralPatterns) {
  std::vector<std::string> patterns = {"*.pdb", "logs\\*"};
  EXPECT_TRUE(MatchesAnyWildcard(patterns, "logs\\x.txt"));
  EXPECT_TRUE(MatchesAnyWildcard(patterns, "a.pdb"));
  EXPECT_FALSE(MatchesAnyWildcard(patterns, "a.exe"));
  // With no patterns, no name matches.
  EXPECT_FALSE(MatchesAnyWildcard({}, "a.exe"));
}

}  // namespace
}  // namespace tarvelo
