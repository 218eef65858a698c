// Wildcard patterns for leaving files out of a scan or a verify: '*' is any run of
// characters (separators included, so "*.pdb" matches at any depth), '?' is one
// character. Names and patterns use '\' as the separator; a '/' in a pattern counts
// as '\' so that patterns need no quoting in a POSIX shell. Letters A-Z fold to a-z,
// nothing else folds, and '?' never stops inside a UTF-8 character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

bool MatchesWildcard(std::string_view pattern, std::string_view name);

// True when any of the patterns matches.
bool MatchesAnyWildcard(const std::vector<std::string>& patterns, std::string_view name);

}  // namespace tarvelo
