// Ed25519 key pairs in minisign's file formats, so that keys made here sign with
// `minisign -S` and keys made by `minisign -G` sign here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "signing/minisign_reading.h"

namespace tarvelo::signing {

// Starts libsodium; every other function here needs it to have returned true once. False
// only when the system gives no randomness.
bool StartSigning();

inline constexpr size_t kSecretKeyBytes = 64;

// Wiped when destroyed.
struct SecretKey {
  KeyId id{};
  std::array<unsigned char, kSecretKeyBytes> key{};
  SecretKey() = default;
  SecretKey(const SecretKey&) = default;
  SecretKey& operator=(const SecretKey&) = default;
  ~SecretKey();
};

struct KeyPair {
  PublicKey publicKey;
  SecretKey secretKey;
};

KeyPair GenerateKeyPair();

// The cost of deriving the key that encrypts a secret key from its password (scrypt).
struct KdfLimits {
  uint64_t opsLimit = 0;
  uint64_t memLimit = 0;
};
// minisign's own choice: 1 GiB and seconds per derivation, which is what makes a stolen
// key file slow to guess.
KdfLimits SensitiveKdfLimits();

// The id as minisign prints it: 16 upper-case hex digits of the id read as a
// little-endian number.
std::string KeyIdText(const KeyId& id);

// The public key's base64 line, which `minisign -P` also takes on its command line.
std::string PublicKeyBase64(const PublicKey& key);
std::string FormatPublicKeyFile(const PublicKey& key);
std::optional<PublicKey> ParsePublicKeyFile(std::string_view text);

// Without a password the key is written unencrypted. nullopt when the key derivation
// cannot get its memory.
std::optional<std::string> FormatSecretKeyFile(const SecretKey& key, const std::string* password, KdfLimits limits);

// A secret key file as read; its key is still encrypted when it has a password.
struct SecretKeyFile {
  bool encrypted = false;
  std::array<unsigned char, 158> payload{};
  ~SecretKeyFile();
};
std::optional<SecretKeyFile> ParseSecretKeyFile(std::string_view text);

enum class KeyUnlock { Ok, WrongPassword, Damaged, OutOfMemory };
// The password is ignored for an unencrypted key. The checksum inside tells a wrong
// password from a right one; a key whose halves do not match is Damaged.
KeyUnlock UnlockSecretKey(const SecretKeyFile& file, std::string_view password, SecretKey& key);

}  // namespace tarvelo::signing
