// Bringing one file into the staging folder: copied from where it is (a folder's copy
// or the release's base), or downloaded from the base's URL, never more bytes than its
// row says, then checked against the row's size and digest. Only a file that passed
// counts as staged. Both ways write through one checked writer (staging.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "model/file_entry.h"
#include "update/http_download.h"

namespace tarvelo {

enum class StageProblem {
  Unreadable,      // the source cannot be opened or read
  TooLarge,        // the source holds more bytes than the row says
  Mismatch,        // the copy's size or digest is not the row's
  WriteFailed,     // the staging folder took no file
  DownloadFailed,  // the transport gave up (see http)
};

struct StageFailure {
  StageFailure(StageProblem problemFound, std::string where, int error = 0, HttpOutcome outcome = {})
      : problem(problemFound), path(std::move(where)), systemError(error), http(std::move(outcome)) {}
  StageProblem problem;
  std::string path;  // the source (a path or a URL), or the staged file for WriteFailed
  int systemError = 0;
  HttpOutcome http;  // for DownloadFailed
};

// bytesCopied grows by what was read from the source, also when the copy then fails.
std::optional<StageFailure> StageFile(const std::string& from, const std::string& staged, const FileEntry& row,
                                      int64_t& bytesCopied);

// The download's bytes collect in `partial` until they pass, then become `staged`. A
// partial file a failed transfer left is continued with a range request on the next
// try; one that failed the checks is removed. bytesFetched grows by what came over the
// network, as it comes (another thread may read it for a progress line).
struct Download {
  std::string url;
  std::string partial;
  std::string staged;
  HttpLimits limits;
};
std::optional<StageFailure> StageDownload(const Download& download, const FileEntry& row,
                                          std::atomic<int64_t>& bytesFetched);

// The name of a row's partial download: its digest, size and name, so that no other
// row's file is ever continued from it.
std::string PartialDownloadName(const FileEntry& row);

}  // namespace tarvelo
