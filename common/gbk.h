// Conversion between the program's UTF-8 text and the GBK bytes (code page 936)
// of the XML, CSV and text files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvelo {

// nullopt when the text is not valid UTF-8 or holds a character GBK cannot.
std::optional<std::string> Utf8ToGbk(std::string_view utf8);

// nullopt when the bytes are not valid GBK.
std::optional<std::string> GbkToUtf8(std::string_view gbk);

}  // namespace tarvelo
