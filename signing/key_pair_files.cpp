/*
 * Makes a key pair and formats both files in memory before either reaches the disk, so a failure
 * up to then leaves existing files as they were. Each early return sets its outcome; reaching the
 * end keeps the default, Made.
 */
#include "signing/key_pair_files.h"

#include "common/file_system.h"
#include "common/files_replacing.h"
#include "signing/list_signature.h"

namespace tarvelo::signing {

std::string PublicKeyPath(const std::string& secretPath) { return secretPath + ".pub"; }

std::optional<std::string> ExistingKeyPairFile(const std::string& secretPath) {
  for (const std::string& path : {secretPath, PublicKeyPath(secretPath)}) {
    if (PathExists(path)) return path;
  }
  return std::nullopt;
}

MadeKeyPair MakeKeyPairFiles(const std::string& secretPath, const std::string* password, bool replace) {
  MadeKeyPair made;
  // Checked first, so a refusal comes before the slow password derivation.
  if (!replace) {
    if (std::optional<std::string> existing = ExistingKeyPairFile(secretPath)) {
      made.outcome = KeyPairMaking::FileExists;
      made.existingPath = std::move(*existing);
      return made;
    }
  }
  // Key generation and formatting need libsodium started.
  if (!StartSigning()) {
    made.outcome = KeyPairMaking::NoRandomness;
    return made;
  }
  KeyPair pair = GenerateKeyPair();
  std::optional<std::string> secretFile = FormatSecretKeyFile(pair.secretKey, password, SensitiveKdfLimits());
  if (!secretFile) {
    made.outcome = KeyPairMaking::OutOfMemory;
    return made;
  }
  // Half a new pair beside half an old one would sign lists nobody can check.
  const std::string publicFile = FormatPublicKeyFile(pair.publicKey);
  const FileToWrite pairFiles[] = {{secretPath, *secretFile, FileReaders::OwnerOnly},
                                   {PublicKeyPath(secretPath), publicFile}};
  const bool written = WriteFilesReplacing(pairFiles);
  // Wiped before the result is looked at, so a failed write leaves no readable copy in this string
  // either.
  WipeText(*secretFile);  // an unencrypted key is readable in it
  if (!written) {
    made.outcome = KeyPairMaking::CannotWrite;
    return made;
  }
  // Only the public half is handed back; the secret one is wiped as pair goes out of scope.
  made.publicKey = pair.publicKey;
  return made;
}

}  // namespace tarvelo::signing
