/*
 * Turns a finished diff into one JSON document: an array for each kind of difference, then a
 * summary with the counts and the download size. Rows keep the order they have in the diff, and
 * nothing is compared or paired here.
 */
#include "listfile/list_diff_json.h"

#include "listfile/json_text.h"

namespace tarvelo {
namespace {

JsonValue RowJson(const FileEntry& row) {
  return {{"file_name", row.FileName}, {"md5", row.MD5}, {"size", row.Size}};
}

}  // namespace

std::string FormatDiffJson(const ListDiff& diff) {
  JsonValue document;
  // Each array is set before its loop, so a kind without rows is still written as an empty array
  // instead of being left out.
  document["added"] = JsonValue::array();
  for (const FileEntry& row : diff.added) document["added"].push_back(RowJson(row));
  document["removed"] = JsonValue::array();
  for (const FileEntry& row : diff.removed) document["removed"].push_back(RowJson(row));
  document["moved"] = JsonValue::array();
  for (const MovedFile& file : diff.moved) {
    document["moved"].push_back({{"old_file_name", file.oldName},
                                 {"new_file_name", file.newName},
                                 {"md5", file.MD5},
                                 {"size", file.size}});
  }
  document["changed"] = JsonValue::array();
  for (const ChangedFile& file : diff.changed) {
    document["changed"].push_back({{"file_name", file.name},
                                   {"old_md5", file.oldMD5},
                                   {"new_md5", file.newMD5},
                                   {"old_size", file.oldSize},
                                   {"new_size", file.newSize}});
  }
  // A file moved with its content intact counts once, under moved: DiffLists has taken it out of
  // added and removed, so its size is not in download_bytes either. Unchanged files appear only as
  // this number.
  document["summary"] = {{"added", diff.added.size()},
                         {"removed", diff.removed.size()},
                         {"moved", diff.moved.size()},
                         {"changed", diff.changed.size()},
                         {"unchanged", diff.unchanged},
                         {"download_bytes", *diff.downloadBytes}};
  return JsonText(document);
}

}  // namespace tarvelo
