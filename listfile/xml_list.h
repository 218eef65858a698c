// The XML list file: GBK bytes, root UpdateList, one Param element per row with the
// attributes FileName, MD5 and Size, in a fixed layout.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listfile/list_parse.h"
#include "model/entry_list.h"

namespace tarvelo {

// The whole file. Characters an attribute cannot carry raw (control characters) and
// characters GBK cannot hold become numeric character references, so every name
// survives. nullopt only when a row's text is not valid UTF-8.
std::optional<std::string> FormatXmlList(const EntryList& entries);

// Reads the rows of an XML list: every child element of the root, whatever the names,
// with its FileName, MD5 and Size attributes (missing ones read empty) and the size
// text filled in; UpdateList when the root is named so. Damaged, leaving rows empty, on
// NUL or bytes that are not GBK, on a document without an element, and on elements that
// are not properly nested. Declarations, processing instructions, comments and the
// document type are skipped; entities declared there are never expanded. Nesting depth
// costs no stack.
ListParse ParseXmlList(std::string_view bytes, std::vector<FileEntry>& rows);

}  // namespace tarvelo
