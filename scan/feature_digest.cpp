#include "scan/feature_digest.h"

#include <vector>

#include "scan/lane_digest.h"
#include "scan/md5.h"

namespace tarvelo {

std::string FinishFeatureDigest(std::string_view chainText) {
  char hex[32];
  Md5HexOf(chainText.data(), chainText.size(), hex);
  std::string digest(hex, 32);
  for (char& c : digest) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return digest;
}

std::string ComputeFeatureDigest(const std::string& path, std::optional<int> blockSizeMiB, int64_t* fileSize,
                                 const std::function<bool()>& pump) {
  int mebibytes = blockSizeMiB.value_or(1);
  if (mebibytes < 1 || mebibytes > kMaxBlockSizeMiB) return {};
  const std::vector<std::string> paths{path};
  LaneDigestWork work(paths, static_cast<int64_t>(mebibytes) * kMebibyte);
  work.Work(pump);
  if (!work.WaitFor(0, std::chrono::milliseconds(0))) return {};
  FileDigest result = work.Take(0);
  if (!result.digest.empty() && fileSize) *fileSize = result.size;
  return result.digest;
}

}  // namespace tarvelo
