// Splitting a fuzzer's input into the fields a target needs. The first byte carries
// flags; the rest is cut at '\n', the last field taking whatever remains (newlines too),
// so a seed file reads as one field per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace tarvelo::fuzzing {

struct FuzzInput {
  uint8_t flags = 0;
  std::vector<std::string_view> fields;
};

inline FuzzInput SplitFuzzInput(const uint8_t* data, size_t size, size_t fieldCount) {
  FuzzInput input;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  if (!rest.empty()) {
    input.flags = static_cast<uint8_t>(rest.front());
    rest.remove_prefix(1);
  }
  while (input.fields.size() + 1 < fieldCount) {
    size_t newline = rest.find('\n');
    if (newline == std::string_view::npos) break;
    input.fields.push_back(rest.substr(0, newline));
    rest.remove_prefix(newline + 1);
  }
  input.fields.push_back(rest);
  input.fields.resize(fieldCount);
  return input;
}

// A failed property is a finding: abort so that libFuzzer saves the input.
#define FUZZ_CHECK(condition)                                                   \
  do {                                                                          \
    if (!(condition)) {                                                         \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                             \
    }                                                                           \
  } while (0)

}  // namespace tarvelo::fuzzing
