// Whether two list names reach one file on a Windows client. Its file system compares
// names one UTF-16 unit at a time through an upper-case table, so letter case folds
// beyond A-Z (Ф and ф, Σ, σ and ς are one name), and '/' separates as '\' does. The
// tool's own find, replace and cleanup fold A-Z only; this is a different question.
#pragma once

#include <string>
#include <string_view>

namespace tarvelo {

// The name as a Windows file system compares it: every character of the BMP in
// Unicode's simple upper case (ß stays ß, ı becomes I), '/' as '\'. Characters outside
// the BMP, which are two units there, and bytes that are not UTF-8 are kept as they
// are. Two names are one file on a Windows client when their keys are equal. The same
// on every machine: no locale is asked.
std::string WindowsNameKey(std::string_view name);

// The order in which NTFS keeps a folder's names: their UTF-16 units compared one by
// one after the fold above, a name before the longer names it begins. Names that fold
// equal, which only another file system can hold side by side, go by their bytes, so
// the order is total and the same on every machine. Bytes that are not UTF-8 count as
// the units U+DC80 to U+DCFF.
bool WindowsNameLess(std::string_view a, std::string_view b);

}  // namespace tarvelo
