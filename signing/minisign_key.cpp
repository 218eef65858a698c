/*
 * Creates Ed25519 key pairs and converts them to and from minisign's key file text. Writing a
 * secret key lays its fields out in a fixed binary payload, encrypts the tail if there is a
 * password, and encodes the whole as base64. Reading runs in two steps: ParseSecretKeyFile checks
 * the algorithm names and limits without a password, then UnlockSecretKey decrypts and verifies.
 * Both directions share the offsets, the checksum and the XOR step below, so a change to one of
 * these changes the file format.
 */
#include "signing/minisign_key.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "signing/minisign_text.h"

namespace tarvelo::signing {
namespace {

// The header gives the size as a plain number; this ties it to what libsodium reads and writes.
static_assert(kSecretKeyBytes == crypto_sign_SECRETKEYBYTES);

constexpr unsigned char kScrypt[2] = {'S', 'c'};
constexpr unsigned char kNoKdf[2] = {0, 0};
constexpr unsigned char kBlake2b[2] = {'B', '2'};

// The secret key file's payload, in order: the three algorithm names, the scrypt salt and
// limits, then the part that a password encrypts: key id, secret key, checksum.
constexpr size_t kKdfAlgorithmAt = 2;
constexpr size_t kChecksumAlgorithmAt = 4;
constexpr size_t kSaltAt = 6;
constexpr size_t kSaltBytes = crypto_pwhash_scryptsalsa208sha256_SALTBYTES;
// With a 32-byte salt the offsets run: ops limit 38, memory limit 46, key id 54, secret key 62,
// checksum 126, end 158.
constexpr size_t kOpsLimitAt = kSaltAt + kSaltBytes;
constexpr size_t kMemLimitAt = kOpsLimitAt + 8;
constexpr size_t kKeyIdAt = kMemLimitAt + 8;
constexpr size_t kSecretAt = kKeyIdAt + kKeyIdBytes;
constexpr size_t kChecksumAt = kSecretAt + kSecretKeyBytes;
constexpr size_t kChecksumBytes = crypto_generichash_BYTES;
// 8 + 64 + 32 = 104 bytes, from kKeyIdAt to the end of the payload.
constexpr size_t kEncryptedBytes = kKeyIdBytes + kSecretKeyBytes + kChecksumBytes;
static_assert(kChecksumAt + kChecksumBytes == std::tuple_size_v<decltype(SecretKeyFile::payload)>);


// A key file that asks for more than minisign itself ever writes is not worth a
// gigabytes-large allocation, nor a derivation that never ends (scrypt's work
// grows with the ops limit even where its memory stays small).
constexpr uint64_t kMaxMemLimit = crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_SENSITIVE;
constexpr uint64_t kMaxOpsLimit = crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_SENSITIVE;

// Shifts rather than a memcpy, so the file's byte order does not depend on the machine's.
void StoreLittleEndian(unsigned char* at, uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t LoadLittleEndian(const unsigned char* at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

// Covers the algorithm name, the key id and the secret key, in this order. It must be taken over
// the unencrypted bytes.
void Checksum(const unsigned char* keyId, const unsigned char* secret, unsigned char* checksum) {
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, kChecksumBytes);
  crypto_generichash_update(&state, kEd25519Name, sizeof kEd25519Name);
  crypto_generichash_update(&state, keyId, kKeyIdBytes);
  crypto_generichash_update(&state, secret, kSecretKeyBytes);
  crypto_generichash_final(&state, checksum, kChecksumBytes);
}

// Encrypting and decrypting are the same XOR with the stream scrypt derives.
bool XorWithPasswordStream(unsigned char* payload, std::string_view password) {
  // One stream byte for each encrypted byte. Salt and limits lie before the encrypted part,
  // because they are needed to derive the stream.
  std::vector<unsigned char> stream(kEncryptedBytes);
  if (crypto_pwhash_scryptsalsa208sha256(stream.data(), stream.size(), password.data(), password.size(),
                                         payload + kSaltAt, LoadLittleEndian(payload + kOpsLimitAt),
                                         static_cast<size_t>(LoadLittleEndian(payload + kMemLimitAt))) != 0) {
    return false;
  }
  // Reached only after a successful derivation, so a failure leaves the payload as it was.
  for (size_t i = 0; i < kEncryptedBytes; ++i) payload[kKeyIdAt + i] ^= stream[i];
  sodium_memzero(stream.data(), stream.size());
  return true;
}

// An Ed25519 secret key is a seed and the public key that seed gives: a damaged key no
// longer matches, which an unencrypted key (whose checksum stays zero) cannot show otherwise.
bool HoldsItsPublicHalf(const unsigned char* secret) {
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
  unsigned char regenerated[crypto_sign_SECRETKEYBYTES];
  // Reads only the first 32 bytes of the secret, the seed, and rebuilds all 64 from them. Damage
  // in either half therefore shows in the comparison.
  crypto_sign_seed_keypair(publicKey, regenerated, secret);
  bool same = sodium_memcmp(regenerated, secret, sizeof regenerated) == 0;
  sodium_memzero(regenerated, sizeof regenerated);
  return same;
}

}  // namespace

SecretKey::~SecretKey() { sodium_memzero(key.data(), key.size()); }

SecretKeyFile::~SecretKeyFile() { sodium_memzero(payload.data(), payload.size()); }

// sodium_init returns 1 when it has already run, so a repeated call also succeeds.
bool StartSigning() { return sodium_init() >= 0; }

KeyPair GenerateKeyPair() {
  KeyPair pair;
  randombytes_buf(pair.secretKey.id.data(), kKeyIdBytes);
  // Both halves carry the same random id; a signature's key id is compared with it before any
  // verification.
  pair.publicKey.id = pair.secretKey.id;
  crypto_sign_keypair(pair.publicKey.key.data(), pair.secretKey.key.data());
  return pair;
}

KdfLimits SensitiveKdfLimits() {
  return {crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_SENSITIVE, crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_SENSITIVE};
}

// Without leading zeros, as minisign names its keys.
std::string KeyIdText(const KeyId& id) {
  // Room for 16 hex digits and the NUL. Id bytes 34 12 followed by zeros print as "1234".
  char text[17];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(LoadLittleEndian(id.data())));
  return text;
}

std::string PublicKeyBase64(const PublicKey& key) {
  unsigned char payload[kPublicPayloadBytes];
  std::memcpy(payload, kEd25519Name, 2);
  std::memcpy(payload + 2, key.id.data(), kKeyIdBytes);
  std::memcpy(payload + 2 + kKeyIdBytes, key.key.data(), kPublicKeyBytes);
  return EncodeBase64(payload, sizeof payload);
}

std::string FormatPublicKeyFile(const PublicKey& key) {
  return std::string(kUntrustedCommentPrefix) + "tarvelo public key " + KeyIdText(key.id) + "\n" +
         PublicKeyBase64(key) + "\n";
}

std::optional<PublicKey> ParsePublicKeyFile(std::string_view text) {
  // TakeLine also removes the line from text, so the next call reads the key line. Anything after
  // that is ignored.
  if (!TakeLine(text).starts_with(kUntrustedCommentPrefix)) return std::nullopt;
  PublicKey key;
  if (!ReadPublicKeyLine(TakeLine(text), key)) return std::nullopt;
  return key;
}

std::optional<std::string> FormatSecretKeyFile(const SecretKey& key, const std::string* password, KdfLimits limits) {
  SecretKeyFile file;
  unsigned char* payload = file.payload.data();
  std::memcpy(payload, kEd25519Name, 2);
  // This name alone tells a reader whether the tail is encrypted.
  std::memcpy(payload + kKdfAlgorithmAt, password ? kScrypt : kNoKdf, 2);
  std::memcpy(payload + kChecksumAlgorithmAt, kBlake2b, 2);
  std::memcpy(payload + kKeyIdAt, key.id.data(), kKeyIdBytes);
  std::memcpy(payload + kSecretAt, key.key.data(), kSecretKeyBytes);
  // An unencrypted key leaves salt, limits and checksum zero, as `minisign -G -W` does.
  if (password) {
    // The order matters: the checksum needs the plain key, and the XOR needs salt and limits in
    // place. Encryption comes last and covers the checksum too.
    Checksum(payload + kKeyIdAt, payload + kSecretAt, payload + kChecksumAt);
    randombytes_buf(payload + kSaltAt, kSaltBytes);
    StoreLittleEndian(payload + kOpsLimitAt, limits.opsLimit);
    StoreLittleEndian(payload + kMemLimitAt, limits.memLimit);
    // Returning early leaks no plain key, as the destructor of file wipes the payload.
    if (!XorWithPasswordStream(payload, *password)) return std::nullopt;
  }
  return std::string(kUntrustedCommentPrefix) + (password ? "tarvelo encrypted secret key" : "tarvelo secret key") +
         "\n" + EncodeBase64(payload, file.payload.size()) + "\n";
}

std::optional<SecretKeyFile> ParseSecretKeyFile(std::string_view text) {
  std::optional<std::vector<unsigned char>> payload = ReadKeyFilePayload(text, std::tuple_size_v<decltype(SecretKeyFile::payload)>);
  if (!payload) return std::nullopt;
  const unsigned char* bytes = payload->data();
  // A name that is neither of these two leaves both flags false, and the file is refused below.
  bool encrypted = std::memcmp(bytes + kKdfAlgorithmAt, kScrypt, 2) == 0;
  bool plain = std::memcmp(bytes + kKdfAlgorithmAt, kNoKdf, 2) == 0;
  std::optional<SecretKeyFile> file;
  // The limits are checked here, before UnlockSecretKey hands them to scrypt. A plain key skips
  // this check, since its limits are not used.
  if (std::memcmp(bytes, kEd25519Name, 2) == 0 && std::memcmp(bytes + kChecksumAlgorithmAt, kBlake2b, 2) == 0 &&
      (plain || (encrypted && LoadLittleEndian(bytes + kMemLimitAt) <= kMaxMemLimit &&
                 LoadLittleEndian(bytes + kOpsLimitAt) <= kMaxOpsLimit))) {
    file.emplace();
    file->encrypted = encrypted;
    std::memcpy(file->payload.data(), bytes, file->payload.size());
  }
  // For an unencrypted file these bytes hold the secret key itself, so they are wiped whether or
  // not the file was accepted.
  sodium_memzero(payload->data(), payload->size());
  return file;
}

KeyUnlock UnlockSecretKey(const SecretKeyFile& file, std::string_view password, SecretKey& key) {
  SecretKeyFile plain;
  // Decrypts a copy: the caller's file stays encrypted, so another password can be tried on it.
  // The copy is wiped on every return.
  plain.payload = file.payload;
  if (file.encrypted && !XorWithPasswordStream(plain.payload.data(), password)) return KeyUnlock::OutOfMemory;
  const unsigned char* payload = plain.payload.data();
  // The checksum is tested before the key halves. A wrong password turns the key into noise, which
  // would otherwise be reported as Damaged.
  if (file.encrypted) {
    unsigned char checksum[kChecksumBytes];
    Checksum(payload + kKeyIdAt, payload + kSecretAt, checksum);
    if (sodium_memcmp(checksum, payload + kChecksumAt, kChecksumBytes) != 0) return KeyUnlock::WrongPassword;
  }
  if (!HoldsItsPublicHalf(payload + kSecretAt)) return KeyUnlock::Damaged;
  // The caller's key is written only once all checks have passed; any other result leaves it
  // unchanged.
  std::memcpy(key.id.data(), payload + kKeyIdAt, kKeyIdBytes);
  std::memcpy(key.key.data(), payload + kSecretAt, kSecretKeyBytes);
  return KeyUnlock::Ok;
}

}  // namespace tarvelo::signing
