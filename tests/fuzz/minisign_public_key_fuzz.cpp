// The public key file reader. Input: the bytes of a .pub file. A key it accepts has a
// single spelling (the file's second line is the key's own base64) and comes back the
// same from the file written for it.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "signing/minisign_key.h"
#include "signing/minisign_text.h"
#include "tests/fuzz/fuzz_input.h"

using namespace tarvelo::signing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = StartSigning();
  FUZZ_CHECK(started);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<PublicKey> key = ParsePublicKeyFile(text);
  if (!key) return 0;
  const std::vector<std::string_view> lines = SplitLines(text);
  FUZZ_CHECK(lines.size() >= 2 && lines[0].starts_with(kUntrustedCommentPrefix));
  FUZZ_CHECK(lines[1] == PublicKeyBase64(*key));
  const std::optional<PublicKey> again = ParsePublicKeyFile(FormatPublicKeyFile(*key));
  FUZZ_CHECK(again && again->id == key->id && again->key == key->key);
  return 0;
}
