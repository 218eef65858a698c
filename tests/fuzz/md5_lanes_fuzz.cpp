// Every lane path against the scalar MD5 on sets of messages of random count, lengths
// and contents. Input: the count (first byte), then two length bytes per message; the
// rest is the contents, repeated as far as needed. Each message lies in an allocation
// of its own size, so a lane reading past its message is a sanitizer finding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "digest/md5.h"
#include "digest/md5_lanes.h"
#include "tests/fuzz/fuzz_input.h"

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t count = 1 + data[0] % 40;
  size_t at = 1;
  std::vector<size_t> lengths;
  for (size_t i = 0; i < count && at + 2 <= size; ++i, at += 2) {
    // Up to about 16 KiB: every padding case and many blocks, several messages a run.
    lengths.push_back((static_cast<size_t>(data[at]) | (static_cast<size_t>(data[at + 1]) << 8)) % 16500);
  }
  const std::span<const uint8_t> contents(data + at, size - at);

  std::vector<std::vector<unsigned char>> messages;
  size_t from = 0;
  for (size_t length : lengths) {
    std::vector<unsigned char>& message = messages.emplace_back(length);
    for (size_t i = 0; i < length; ++i, ++from) {
      message[i] = contents.empty() ? static_cast<unsigned char>(from) : contents[from % contents.size()];
    }
  }
  const std::vector<std::span<const unsigned char>> spans(messages.begin(), messages.end());

  for (Md5Path path : kMd5Paths) {
    if (!Md5PathRunsHere(path)) continue;
    std::vector<Md5Digest> digests(spans.size());
    Md5DigestMany(spans, digests, path);
    for (size_t i = 0; i < spans.size(); ++i) {
      Md5State state;
      Md5Init(&state);
      Md5Update(&state, spans[i].data(), spans[i].size());
      Md5Digest scalar;
      Md5Final(&state, scalar.data());
      FUZZ_CHECK(digests[i] == scalar);
    }
  }
  return 0;
}
