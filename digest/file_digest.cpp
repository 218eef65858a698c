#include "digest/file_digest.h"

#include "digest/md5.h"

namespace tarvelo {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string FileDigest::Hex() const {
  if (!read) return {};
  std::string text(2 * bytes.size(), '0');
  Md5ToHex(bytes.data(), text.data(), true);
  return text;
}

bool FileDigest::Is(std::string_view hex) const {
  const FileDigest other = OfHex(hex, size);
  return read && other.read && other.bytes == bytes;
}

FileDigest FileDigest::OfHex(std::string_view hex, int64_t size) {
  FileDigest digest;
  if (hex.size() != 2 * digest.bytes.size()) return digest;
  for (size_t i = 0; i < digest.bytes.size(); ++i) {
    const int high = HexValue(hex[2 * i]);
    const int low = HexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return FileDigest{};
    digest.bytes[i] = static_cast<unsigned char>(high * 16 + low);
  }
  digest.size = size;
  digest.read = true;
  return digest;
}

}  // namespace tarvelo
