// The secret key file reader and the unlock after it. Input: flags (bit 0 write), then
//   - a password line and the bytes of a key file: one it accepts names Ed25519, BLAKE2b and scrypt or no
//     key derivation, asks no more of scrypt than minisign's own keys do, and unlocks
//     (where that is cheap) only to a key whose halves match, which is written and read
//     back the same;
//   - or a password and a 32-byte seed, one a line: the key written with that password
//     unlocks with it to the same key and with no other.
#include <sodium.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "signing/minisign_key.h"
#include "tests/fuzz/fuzz_input.h"

using namespace tarvelo::signing;
using namespace tarvelo::fuzzing;

namespace {

// minisign's layout of the payload.
constexpr size_t kKdfAt = 2, kChecksumKindAt = 4, kOpsLimitAt = 38, kMemLimitAt = 46, kKeyIdAt = 54, kSecretAt = 62;
// Cheap enough to derive on every input: the cost of scrypt grows with the ops limit.
constexpr uint64_t kCheapOpsLimit = 1 << 16;
constexpr KdfLimits kCheapLimits{kCheapOpsLimit, 1 << 20};

uint64_t LoadLittleEndian(const unsigned char* at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

bool HalvesMatch(const unsigned char* secret) {
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES], regenerated[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(publicKey, regenerated, secret);
  return std::memcmp(regenerated, secret, sizeof regenerated) == 0;
}

void CheckUnlocksTo(const std::string& text, std::string_view password, const SecretKey& expected) {
  const std::optional<SecretKeyFile> file = ParseSecretKeyFile(text);
  FUZZ_CHECK(file.has_value());
  SecretKey key;
  FUZZ_CHECK(UnlockSecretKey(*file, password, key) == KeyUnlock::Ok);
  FUZZ_CHECK(key.id == expected.id && key.key == expected.key);
}

void CheckRead(std::string_view text, std::string_view password) {
  const std::optional<SecretKeyFile> file = ParseSecretKeyFile(text);
  if (!file) return;
  const unsigned char* payload = file->payload.data();
  FUZZ_CHECK(std::memcmp(payload, "Ed", 2) == 0 && std::memcmp(payload + kChecksumKindAt, "B2", 2) == 0);
  FUZZ_CHECK(file->encrypted ? std::memcmp(payload + kKdfAt, "Sc", 2) == 0
                             : std::memcmp(payload + kKdfAt, "\0\0", 2) == 0);
  const uint64_t opsLimit = LoadLittleEndian(payload + kOpsLimitAt);
  if (file->encrypted) {
    FUZZ_CHECK(opsLimit <= SensitiveKdfLimits().opsLimit);
    FUZZ_CHECK(LoadLittleEndian(payload + kMemLimitAt) <= SensitiveKdfLimits().memLimit);
    if (opsLimit > kCheapOpsLimit) return;
  }

  SecretKey key;
  const KeyUnlock unlock = UnlockSecretKey(*file, password, key);
  if (!file->encrypted) {
    FUZZ_CHECK(unlock == (HalvesMatch(payload + kSecretAt) ? KeyUnlock::Ok : KeyUnlock::Damaged));
  }
  if (unlock != KeyUnlock::Ok) return;
  FUZZ_CHECK(HalvesMatch(key.key.data()));
  if (!file->encrypted) {
    FUZZ_CHECK(std::memcmp(key.id.data(), payload + kKeyIdAt, kKeyIdBytes) == 0);
    FUZZ_CHECK(std::memcmp(key.key.data(), payload + kSecretAt, kSecretKeyBytes) == 0);
  }
  const std::optional<std::string> written = FormatSecretKeyFile(key, nullptr, {});
  FUZZ_CHECK(written.has_value());
  CheckUnlocksTo(*written, "", key);
}

void CheckWritten(const FuzzInput& input) {
  const std::string password(input.fields[0]);
  const std::string_view seedText = input.fields[1];
  unsigned char seed[crypto_sign_SEEDBYTES] = {};
  std::copy_n(seedText.begin(), std::min(seedText.size(), sizeof seed), seed);
  SecretKey key;
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
  crypto_sign_seed_keypair(publicKey, key.key.data(), seed);
  std::memcpy(key.id.data(), seed, kKeyIdBytes);

  const std::optional<std::string> written = FormatSecretKeyFile(key, &password, kCheapLimits);
  FUZZ_CHECK(written.has_value());
  CheckUnlocksTo(*written, password, key);
  const std::optional<SecretKeyFile> file = ParseSecretKeyFile(*written);
  SecretKey wrong;
  FUZZ_CHECK(UnlockSecretKey(*file, password + "x", wrong) == KeyUnlock::WrongPassword);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = StartSigning();
  FUZZ_CHECK(started);
  const FuzzInput input = SplitFuzzInput(data, size, 2);
  if (input.flags & 1) {
    CheckWritten(input);
  } else {
    CheckRead(input.fields[1], input.fields[0]);
  }
  return 0;
}
