// What the bytes of a list file turned out to be when they were parsed.
#pragma once

namespace tarvelo {

// The tool opens every well-formed document of a list format (the children of any root
// as rows; a JSON document without "data" as no rows), while a pipeline must tell a
// list from any other document of the format, so the readers say which they met.
enum class ListParse {
  UpdateList,     // root UpdateList; or a JSON object whose "data" is an array of objects
  OtherDocument,  // well-formed, but not a list; the rows are what the tool reads from it
  Damaged,        // not a document of the format; no rows
};

}  // namespace tarvelo
