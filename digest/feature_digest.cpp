#include "digest/feature_digest.h"

#include <vector>

#include "digest/lane_digest.h"
#include "digest/lane_fed_digest.h"

namespace tarvelo {

std::string ComputeFeatureDigest(const std::string& path, BlockSize blockSize, int64_t* fileSize) {
  const std::vector<std::string> paths{path};
  LaneDigestWork work(paths, blockSize);
  work.Work();
  if (!work.WaitFor(0, std::chrono::milliseconds(0))) return {};
  FileDigest result = work.Take(0);
  if (result.read && fileSize) *fileSize = result.size;
  return result.Hex();
}

std::string FeatureDigestOfBytes(std::string_view bytes) {
  LaneFedDigest digest;
  digest.Add(bytes.data(), bytes.size());
  return digest.Finish();
}

}  // namespace tarvelo
