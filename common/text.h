// Text rules shared by every part of the tool. Text is UTF-8; "case-insensitive"
// always means folding A-Z/a-z only, and a match never starts inside a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelo {

// Reads an integer the way atoi does (leading blanks, optional sign, decimal digits,
// none gives 0) after folding full-width digits, signs and spaces to ASCII.
// Values beyond 64 bits saturate instead of overflowing.
int64_t ParseInteger(std::string_view text);

// Plain decimal digits with a leading '-' when negative, no separators.
std::string FormatInteger(int64_t value);

// Inline: the root of every file of a walk and every wildcard match pass through it.
inline char ToAsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
std::string ToAsciiLower(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
// No byte at or above 0x80: the same text in UTF-8, GBK and every ASCII-based code page.
bool IsAscii(std::string_view text);

// First position >= from where pattern occurs, or npos. An empty pattern finds nothing.
size_t FindText(std::string_view text, std::string_view pattern, bool caseSensitive, size_t from = 0);

// Replaces non-overlapping occurrences left to right; inserted text is not rescanned.
// An empty pattern leaves the text unchanged.
std::string ReplaceAllText(std::string_view text, std::string_view pattern,
                           std::string_view replacement, bool caseSensitive);

// Text after the last '.' of the last '\'-separated component; empty when there is none.
std::string GetExtension(std::string_view path);

// The folder part of a path: the path up to its last separator (any character of
// `separators`), which it keeps to have a name appended (Separator) or drops, as a system
// call takes a folder (Name). A path with no separator gives bareFolder.
enum class FolderEnd { Separator, Name };
std::string ParentFolder(std::string_view path, std::string_view separators, FolderEnd end,
                         std::string_view bareFolder = ".");

// The tool's own rule: ParentFolder at `separator` alone, always ending in it ("\" for a
// bare name).
std::string GetParentFolder(std::string_view path, char separator = '\\');

}  // namespace tarvelo
