#include "digest/feature_chain.h"

#include "digest/md5.h"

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

}  // namespace tarvelo
