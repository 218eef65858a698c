#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

#include "signing/minisign_key.h"
#include "signing/minisign_signature.h"
#include "signing/minisign_text.h"
#include "tests/minisign_tool.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using namespace signing;
using testing::ReadBytes;
using testing::RunMinisign;

// scrypt's cheapest standard setting, so that encrypted keys cost milliseconds here.
constexpr KdfLimits kQuickLimits{crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_INTERACTIVE,
                                 crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_INTERACTIVE};

class SigningKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartSigning()); }
  testing::TempFolder temp;
};

TEST_F(SigningKeysTest, ReadsMinisignKeysAndNamesThemAsMinisignDoes) {
  std::string pub = temp.Path("m.pub"), key = temp.Path("m.key");
  ASSERT_EQ(RunMinisign({"-G", "-W", "-p", pub, "-s", key}), 0);
  std::string pubText = ReadBytes(pub);
  std::optional<PublicKey> publicKey = ParsePublicKeyFile(pubText);
  ASSERT_TRUE(publicKey);
  // minisign writes its key id into the comment line.
  EXPECT_EQ(pubText.substr(0, pubText.find('\n')), "untrusted comment: minisign public key " + KeyIdText(publicKey->id));
  EXPECT_EQ(PublicKeyBase64(*publicKey) + "\n", pubText.substr(pubText.find('\n') + 1));

  std::optional<SecretKeyFile> file = ParseSecretKeyFile(ReadBytes(key));
  ASSERT_TRUE(file);
  EXPECT_FALSE(file->encrypted);
  SecretKey secret;
  ASSERT_EQ(UnlockSecretKey(*file, "", secret), KeyUnlock::Ok);
  EXPECT_EQ(secret.id, publicKey->id);
  // An Ed25519 secret key ends with its public key.
  EXPECT_TRUE(std::equal(publicKey->key.begin(), publicKey->key.end(), secret.key.begin() + 32));
  // The same key written again unencrypted gives minisign's bytes.
  std::string keyText = ReadBytes(key), again = *FormatSecretKeyFile(secret, nullptr, kQuickLimits);
  EXPECT_EQ(again.substr(again.find('\n')), keyText.substr(keyText.find('\n')));
}

TEST(SigningKeyIdText, ReadsLittleEndianWithoutLeadingZeros) {
  // Key ids as minisign prints them, leading zeros dropped.
  const struct {
    KeyId id;
    const char* text;
  } cases[] = {
      {{0x8F, 0xFD, 0x30, 0x03, 0x56, 0x88, 0xF8, 0x05}, "5F888560330FD8F"},
      {{0x01, 0, 0, 0, 0, 0, 0, 0}, "1"},
      {{0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0xF1}, "F123456789ABCDEF"},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyIdText(c.id), c.text);
}

TEST_F(SigningKeysTest, AnEncryptedKeyOpensWithItsPasswordHereAndInMinisign) {
  KeyPair pair = GenerateKeyPair();
  std::string password = "correct horse";
  std::optional<std::string> text = FormatSecretKeyFile(pair.secretKey, &password, kQuickLimits);
  ASSERT_TRUE(text);
  std::optional<SecretKeyFile> file = ParseSecretKeyFile(*text);
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->encrypted);
  SecretKey opened;
  EXPECT_EQ(UnlockSecretKey(*file, "correct horsE", opened), KeyUnlock::WrongPassword);
  EXPECT_EQ(UnlockSecretKey(*file, "", opened), KeyUnlock::WrongPassword);
  ASSERT_EQ(UnlockSecretKey(*file, password, opened), KeyUnlock::Ok);
  EXPECT_EQ(opened.id, pair.secretKey.id);
  EXPECT_EQ(opened.key, pair.secretKey.key);

  std::string key = temp.Write("e.key", *text), pub = temp.Write("e.pub", FormatPublicKeyFile(pair.publicKey));
  std::string data = temp.Write("data.bin", "signed by minisign with a key written here");
  EXPECT_NE(RunMinisign({"-S", "-s", key, "-m", data}, "wrong\n"), 0);
  ASSERT_EQ(RunMinisign({"-S", "-s", key, "-m", data}, password + "\n"), 0);
  std::optional<Signature> signature = ParseSignatureFile(ReadBytes(data + ".minisig"));
  ASSERT_TRUE(signature);
  Prehash hash;
  ASSERT_TRUE(PrehashFile(data, hash));
  EXPECT_EQ(CheckSignature(PrehashMessage(hash), *signature, pair.publicKey), SignatureCheck::Good);
}

TEST_F(SigningKeysTest, DamagedOrForeignKeyFilesAreRefused) {
  KeyPair pair = GenerateKeyPair();
  std::string secretText = *FormatSecretKeyFile(pair.secretKey, nullptr, kQuickLimits);
  std::string body = secretText.substr(secretText.find('\n') + 1);
  body.pop_back();
  std::vector<unsigned char> payload = *DecodeBase64(body, 158);
  auto withPayload = [&](size_t at, unsigned char value) {
    std::vector<unsigned char> changed = payload;
    changed[at] = value;
    return "untrusted comment: x\n" + EncodeBase64(changed.data(), changed.size()) + "\n";
  };
  std::vector<unsigned char> tooCostly = payload;
  tooCostly[2] = 'S';
  tooCostly[3] = 'c';
  tooCostly[46 + 4] = 1;  // memlimit 4 GiB
  std::vector<unsigned char> tooSlow = payload;
  tooSlow[2] = 'S';
  tooSlow[3] = 'c';
  tooSlow[38 + 7] = 0x40;  // opslimit 2^62: scrypt would not end, however little memory
  const std::string refused[] = {
      "",
      body + "\n",                                                   // no comment line
      "untrusted comment: x\n" + body.substr(0, body.size() - 8) + "\n",  // truncated
      "untrusted comment: x\n" + body + "!\n",                       // not base64
      withPayload(0, 'X'),                                           // another signature algorithm
      withPayload(2, 'A'),                                           // another key derivation
      withPayload(5, '3'),                                           // another checksum
      "untrusted comment: x\n" + EncodeBase64(tooCostly.data(), tooCostly.size()) + "\n",
      "untrusted comment: x\n" + EncodeBase64(tooSlow.data(), tooSlow.size()) + "\n",
  };
  for (const std::string& text : refused) EXPECT_FALSE(ParseSecretKeyFile(text)) << text;

  std::optional<SecretKeyFile> flipped = ParseSecretKeyFile(withPayload(80, payload[80] ^ 1));
  ASSERT_TRUE(flipped);
  SecretKey key;
  EXPECT_EQ(UnlockSecretKey(*flipped, "", key), KeyUnlock::Damaged);

  std::string publicText = FormatPublicKeyFile(pair.publicKey);
  ASSERT_TRUE(ParsePublicKeyFile(publicText));
  EXPECT_FALSE(ParsePublicKeyFile(publicText.substr(publicText.find('\n') + 1)));
  EXPECT_FALSE(ParsePublicKeyFile(secretText));
  std::string otherAlgorithm = publicText;
  otherAlgorithm[otherAlgorithm.find('\n') + 1] = 'S';  // "Ed" becomes "Id"
  EXPECT_FALSE(ParsePublicKeyFile(otherAlgorithm));
}

// libsodium reads any byte from 0x80 up as '/': a line with such a byte must not give
// a key or a signature, whichever character it stands in for.
TEST_F(SigningKeysTest, ALineWithAByteOutsideBase64IsRefused) {
  KeyPair pair = GenerateKeyPair();
  Prehash hash{};
  const std::string publicText = FormatPublicKeyFile(pair.publicKey);
  const std::string secretText = *FormatSecretKeyFile(pair.secretKey, nullptr, kQuickLimits);
  const std::string signatureText = SignPrehashed(hash, pair.secretKey, "c");
  auto damaged = [](std::string text, size_t line, char byte) {
    size_t at = 0;
    for (size_t i = 0; i < line; ++i) at = text.find('\n', at) + 1;
    text[at + 10] = byte;
    return text;
  };
  for (char byte : {'\x80', '\xAF', '\xFF'}) {
    EXPECT_FALSE(ParsePublicKeyFile(damaged(publicText, 1, byte))) << int(byte);
    EXPECT_FALSE(ParseSecretKeyFile(damaged(secretText, 1, byte))) << int(byte);
    EXPECT_FALSE(ParseSignatureFile(damaged(signatureText, 1, byte))) << int(byte);
    EXPECT_FALSE(ParseSignatureFile(damaged(signatureText, 3, byte))) << int(byte);
  }
  // The undamaged files are read, so the refusals above are the byte's.
  EXPECT_TRUE(ParsePublicKeyFile(publicText));
  EXPECT_TRUE(ParseSecretKeyFile(secretText));
  EXPECT_TRUE(ParseSignatureFile(signatureText));
}

// Lines may end in CR LF, but a CR before it would be part of the trusted comment or
// part of the line end depending on who reads the file: such a file is refused.
TEST_F(SigningKeysTest, ATrustedCommentWithACarriageReturnIsRefused) {
  KeyPair pair = GenerateKeyPair();
  const std::string signatureText = SignPrehashed(Prehash{}, pair.secretKey, "c");
  std::string crlf;
  for (char c : signatureText) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_TRUE(ParseSignatureFile(crlf));
  std::string doubled = crlf;
  doubled.insert(doubled.find("\r\n", doubled.find("\n" + std::string(kTrustedCommentPrefix)) + 1), "\r");
  EXPECT_FALSE(ParseSignatureFile(doubled));
}

}  // namespace
}  // namespace tarvelo
