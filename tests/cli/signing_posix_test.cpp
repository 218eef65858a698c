/*
 * Runs keygen, sign and verify-signature through RunTool and checks the files they make and accept
 * against minisign: a signature made by one must pass in the other, and a changed one must fail in
 * both. The fixture scans a small release into a list, and the tests add keys and signatures in a
 * temporary folder. The exit status tells the outcomes apart: kExitFailure for a bad signature, a
 * wrong password or a key file that is in the way, 2 for input that cannot be used and for wrong
 * arguments. RunTool gets passwords from a ScopedPassword, which must be alive during the run;
 * RunMinisign gets them as answers in its second argument.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sodium.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "signing/minisign_key.h"
#include "tests/cli_run.h"
#include "tests/minisign_tool.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::ReadBytes;
using testing::RunMinisign;
using testing::RunTool;
using testing::ScopedPassword;

// scrypt's cheapest standard setting, for keys that need not cost seconds here.
constexpr signing::KdfLimits kQuickLimits{crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_INTERACTIVE};

// Gives each test a fresh list and no signature. A test that needs one calls MakeKey and then
// MakeSignature, or signs with minisign, which puts its signature at the same path.
class SigningCliTest : public ::testing::Test {
 protected:
  // The list comes from the scan command, so the tests sign what the tool itself writes. A scan
  // that fails stops the test here, before a missing list can look like a signing fault.
  void SetUp() override {
    temp.Write("release/app.exe", "program");
    temp.Write("release/data/table.bin", "table");
    list = temp.Path("UpdateList.xml");
    ASSERT_EQ(RunTool({"scan", temp.Path("release"), "--root", temp.Path("release"), "-o", list}).status, 0);
    signature = list + ".minisig";
  }

  // A key pair without a password, as keygen writes it.
  std::string MakeKey(const std::string& name) {
    // The public half lands beside the key as name.pub, which is why tests pass key + ".pub" to
    // --pub.
    std::string key = temp.Path(name);
    EXPECT_EQ(RunTool({"keygen", key, "--no-password"}).status, cli::kExitOk);
    return key;
  }

  // Signs the list as it is now and replaces an earlier signature, so a test can call this again
  // after restoring the list.
  std::string MakeSignature(const std::string& key) {
    CliRun run = RunTool({"sign", list, "--key", key});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    return signature;
  }

  // Replaces one byte in place and keeps the length. The new value must differ from the old one,
  // or the file would stay valid and a later refusal would prove nothing. A failed assertion
  // leaves only this function, not the calling test.
  void Corrupt(const std::string& path, size_t at, char value) {
    std::string bytes = ReadBytes(path);
    ASSERT_LT(at, bytes.size());
    ASSERT_NE(bytes[at], value);
    bytes[at] = value;
    // Write takes a path relative to the folder, so the folder's own path and the separator after
    // it are cut off.
    temp.Write(path.substr(temp.Path().size() + 1), bytes);
  }

  testing::TempFolder temp;
  // The signature is only a path after SetUp; no file exists there until something signs the list.
  std::string list, signature;
};

TEST_F(SigningCliTest, MinisignAcceptsWhatTarveloSigns) {
  std::string key = MakeKey("release.key");
  CliRun run = RunTool({"sign", list, "--key", key});
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(run.err, "");
  // With -H minisign accepts only a prehashed signature, so this also fails if sign falls back to
  // the legacy form.
  EXPECT_EQ(RunMinisign({"-V", "-H", "-p", key + ".pub", "-m", list}), 0);
  run = RunTool({"verify-signature", list, "--pub", key + ".pub"});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_TRUE(run.out.starts_with("good signature by key ")) << run.out;
  EXPECT_NE(run.out.find("\ntrusted comment: timestamp:"), std::string::npos);
  // The trusted comment names the list without its folder, so the local path does not end up in a
  // published signature.
  EXPECT_TRUE(run.out.ends_with("\tfile:UpdateList.xml\thashed\n")) << run.out;
}

TEST_F(SigningCliTest, TarveloAcceptsWhatMinisignSigns) {
  std::string pub = temp.Path("m.pub"), key = temp.Path("m.key");
  ASSERT_EQ(RunMinisign({"-G", "-W", "-p", pub, "-s", key}), 0);
  // The first round adds no option and gets minisign's default; the second adds -l. Both sign the
  // same list, and the second signature replaces the first.
  for (const std::vector<std::string>& how : {std::vector<std::string>{}, {"-l"}}) {  // prehashed, legacy
    std::vector<std::string> args = {"-S", "-s", key, "-m", list, "-t", "release 1.5.0"};
    args.insert(args.end(), how.begin(), how.end());
    ASSERT_EQ(RunMinisign(args), 0);
    CliRun run = RunTool({"verify-signature", list, "--pub", pub});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err;
    EXPECT_TRUE(run.out.ends_with("\ntrusted comment: release 1.5.0\n")) << run.out;
  }
  // A minisign key signs here too.
  ASSERT_EQ(RunTool({"sign", list, "--key", key}).status, cli::kExitOk);
  // This checks the signature written just above by sign, which has replaced minisign's last one
  // at the same path.
  EXPECT_EQ(RunMinisign({"-V", "-p", pub, "-m", list}), 0);
}

// Each change must be refused here and by minisign alike.
TEST_F(SigningCliTest, ChangedListsSignaturesCommentsAndKeysAreRefused) {
  std::string key = MakeKey("release.key"), other = MakeKey("other.key");
  std::string original = ReadBytes(list);
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string pub;
    std::string message;
  };
  // Offset of the second line, where the base64 signature starts after the untrusted comment. The
  // cases below use it on signatures made anew with the same key.
  size_t signatureLine = ReadBytes(MakeSignature(key)).find('\n') + 1;
  // Character 40 of the signature line belongs to decoded bytes 30 to 32 (40 / 4 * 3 = 30). The
  // first 10 bytes hold the algorithm and the key id, so the change hits the signature itself and
  // is not reported as another key. Swapping A and B keeps the line valid base64, so the file
  // still parses. The last case changes no file; only the public key is wrong.
  const Case cases[] = {
      {"a byte of the list", [&] { Corrupt(list, 100, original[100] ^ 0x20); }, key + ".pub",
       "bad signature: " + list + " is not what " + signature + " signed"},
      {"a byte of the signature", [&] { Corrupt(signature, signatureLine + 40, ReadBytes(signature)[signatureLine + 40] == 'A' ? 'B' : 'A'); },
       key + ".pub", "bad signature: " + list + " is not what " + signature + " signed"},
      {"the trusted comment", [&] {
         std::string text = ReadBytes(signature);
         // "timestamp:" has 10 characters, so this is the first digit of the time. A 9 becomes 8
         // and anything else becomes 9, so the byte does change.
         size_t at = text.find("timestamp:") + 10;
         Corrupt(signature, at, text[at] == '9' ? '8' : '9');
       },
       key + ".pub", "bad signature: the trusted comment in " + signature + " was changed after signing"},
      {"a byte of the global signature", [&] {
         std::string text = ReadBytes(signature);
         // Starting at size - 2 skips the line break that ends the file, so the search finds the
         // one before the last line. Adding 5 gives the fifth character of that line, the global
         // signature, which covers the trusted comment.
         size_t at = text.rfind('\n', text.size() - 2) + 5;
         Corrupt(signature, at, text[at] == 'A' ? 'B' : 'A');
       },
       key + ".pub", "bad signature: the trusted comment in " + signature + " was changed after signing"},
      {"another key", [] {}, other + ".pub", "was made with key "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the original list and a new signature, because the case before may
    // have damaged either. The list must be restored before it is signed, or the damage would be
    // signed as genuine.
    temp.Write("UpdateList.xml", original);
    MakeSignature(key);
    c.change();
    CliRun run = RunTool({"verify-signature", list, "--pub", c.pub});
    EXPECT_EQ(run.status, cli::kExitFailure);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(RunMinisign({"-V", "-p", c.pub, "-m", list}), 1);
  }
}

TEST_F(SigningCliTest, UnreadableInputExitsWithTwo) {
  std::string key = MakeKey("release.key");
  MakeSignature(key);
  // This has the two lines of a public key file, so it is the second line's content that must be
  // refused.
  std::string garbage = temp.Write("garbage.txt", "untrusted comment: x\nnot base64\n");
  std::string lonely = temp.Write("lonely.xml", "<UpdateList/>");
  // Among the cases are the two halves of a pair given in each other's place. Cutting 8 characters
  // from garbage.txt leaves gar, a path at which there is no file.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"verify-signature", temp.Path("missing.xml"), "--pub", key + ".pub"}, "cannot read the signature "},
      {{"verify-signature", lonely, "--pub", key + ".pub"}, "cannot read the signature " + lonely + ".minisig"},
      {{"verify-signature", list, "--pub", temp.Path("missing.pub")},
       "cannot read the public key " + temp.Path("missing.pub") + ": No such file or directory\n"},
      {{"verify-signature", list, "--pub", garbage}, garbage + " is not a minisign public key"},
      {{"verify-signature", list, "--pub", key}, key + " is not a minisign public key"},
      {{"verify-signature", garbage.substr(0, garbage.size() - 8), "--pub", key + ".pub"}, "cannot read"},
      {{"sign", temp.Path("missing.xml"), "--key", key},
       "tarvelo-cli sign: cannot open " + temp.Path("missing.xml") + ": No such file or directory\n"},
      {{"sign", list, "--key", key + ".pub"}, key + ".pub is not a minisign secret key"},
      {{"sign", list, "--key", temp.Path("missing.key")},
       "cannot read the secret key " + temp.Path("missing.key") + ": No such file or directory\n"},
  };
  for (const auto& [args, message] : cases) {
    CliRun run = RunTool(args);
    EXPECT_EQ(run.status, 2) << args[1];
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  }
  // A signature file that is not one.
  temp.Write("UpdateList.xml.minisig", "untrusted comment: x\nRWQ=\ntrusted comment: y\nAAAA\n");
  // The file has the four lines of a signature, but four base64 characters hold at most 3 bytes,
  // far too few for a 64-byte signature.
  CliRun run = RunTool({"verify-signature", list, "--pub", key + ".pub"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(signature + " is not a minisign signature"), std::string::npos) << run.err;
}

// Key and signature files are a few hundred bytes by their format. A file of megabytes
// named as one (50 MB of line breaks once cost a gigabyte and seconds) is refused unread.
TEST_F(SigningCliTest, KeyAndSignatureFilesFarLargerThanTheFormatAreRefusedUnread) {
  std::string key = MakeKey("release.key");
  // 1 << 20 line breaks are 1 MiB, 16 times the 64 KiB limit.
  const std::string lines(1 << 20, '\n');
  const std::string bigPub = temp.Write("big.pub", lines);
  const std::string bigKey = temp.Write("big.key", lines);
  const std::string lonely = temp.Write("lonely.xml", "<UpdateList/>");
  // The name matters: verify-signature looks for the signature at the list's path plus .minisig,
  // so checking lonely.xml leads to this file.
  const std::string bigSignature = temp.Write("lonely.xml.minisig", lines);
  const struct {
    std::vector<std::string> args;
    std::string file;
    std::string message;
  } cases[] = {
      {{"verify-signature", list, "--pub", bigPub}, bigPub,
       "tarvelo-cli verify-signature: the public key " + bigPub + " is not a minisign file (it holds more than 64 KiB)\n"},
      {{"verify-signature", lonely, "--pub", key + ".pub"}, bigSignature,
       "tarvelo-cli verify-signature: the signature " + bigSignature +
           " is not a minisign file (it holds more than 64 KiB)\n"},
      {{"sign", list, "--key", bigKey}, bigKey,
       "tarvelo-cli sign: " + bigKey + " is not a minisign secret key (it holds more than 64 KiB)\n"},
  };
  for (const auto& c : cases) {
    bool read = false;
    // The callback only notes whether the oversized file is read, and answers false for every
    // path. The flag is declared first because the callback refers to it for as long as the
    // recorder lives.
    testing::ScopedReadFault recorder([&](const std::string& path, int64_t) {
      read = read || path == c.file;
      return false;
    });
    CliRun run = RunTool(c.args);
    EXPECT_EQ(run.status, 2) << c.file;
    EXPECT_EQ(run.err, c.message);
    EXPECT_FALSE(read) << c.file;
  }
}

TEST_F(SigningCliTest, UsageErrorsExitWithTwo) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"keygen"}, {"keygen", "a", "b"}, {"keygen", "a", "--password"},
           {"sign", list}, {"sign", list, "--key"}, {"sign", "--key", "k"}, {"sign", list, "--key", "k", "--pub", "p"},
           {"verify-signature", list}, {"verify-signature", list, "--pub"}, {"verify-signature", list, "--key", "k"}}) {
    CliRun run = RunTool(args);
    EXPECT_EQ(run.status, 2) << args.size();
    // Status 2 alone would also fit a file that cannot be read; the usage line of the right
    // command shows that the arguments were refused.
    EXPECT_NE(run.err.find("Usage: tarvelo-cli " + args[0]), std::string::npos) << run.err;
  }
}

TEST_F(SigningCliTest, KeygenKeepsTheSecretPrivateAndExistingKeysSafe) {
  std::string key = MakeKey("release.key");
  struct stat info;
  ASSERT_EQ(stat(key.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::string secret = ReadBytes(key), pub = ReadBytes(key + ".pub");

  // Without --force an existing key is kept byte for byte.
  CliRun run = RunTool({"keygen", key, "--no-password"});
  EXPECT_EQ(run.status, cli::kExitFailure);
  EXPECT_EQ(run.err, "tarvelo-cli keygen: " + key + " exists; --force replaces it\n");
  EXPECT_EQ(ReadBytes(key), secret);
  // A public key alone is enough to stop keygen, and no secret key may be left behind by the
  // refused run.
  temp.Write("lonely.key.pub", "a public key without its secret half");
  EXPECT_EQ(RunTool({"keygen", temp.Path("lonely.key"), "--no-password"}).status, cli::kExitFailure);
  EXPECT_FALSE(std::filesystem::exists(testing::PathFromUtf8(temp.Path("lonely.key"))));

  run = RunTool({"keygen", key, "--no-password", "--force"});
  EXPECT_EQ(run.status, cli::kExitOk);
  EXPECT_NE(ReadBytes(key), secret);
  EXPECT_NE(ReadBytes(key + ".pub"), pub);
  EXPECT_NE(run.out.find("key id: "), std::string::npos);
  EXPECT_NE(run.out.find("minisign -Vm LIST -P RW"), std::string::npos);
}

// A half of the pair that cannot be replaced (a folder in its place) leaves both old
// halves as they were, and nothing beside them.
TEST_F(SigningCliTest, KeygenForceReplacesBothHalvesOrNeither) {
  // The suffix picks the half that is blocked: .pub for the public key, empty for the secret key.
  for (const std::string blocked : {".pub", ""}) {
    SCOPED_TRACE("a folder at release.key" + blocked);
    // A folder of its own, since the fixture's holds the release and the list, and the names are
    // compared exactly at the end.
    testing::TempFolder keys;
    const std::string key = keys.Path("release.key");
    ASSERT_EQ(RunTool({"keygen", key, "--no-password"}).status, cli::kExitOk);
    std::filesystem::remove(testing::PathFromUtf8(key + blocked));
    keys.MakeFolder("release.key" + blocked);
    const std::string other = blocked.empty() ? key + ".pub" : key;
    const std::string otherBytes = ReadBytes(other);

    CliRun run = RunTool({"keygen", key, "--no-password", "--force"});
    EXPECT_EQ(run.status, cli::kExitFailure);
    EXPECT_EQ(run.err, "tarvelo-cli keygen: cannot write " + key + " and " + key + ".pub; neither was changed\n");
    EXPECT_EQ(ReadBytes(other), otherBytes);
    EXPECT_TRUE(std::filesystem::is_directory(testing::PathFromUtf8(key + blocked)));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(keys.path())) {
      names.insert(entry.path().filename().string());
    }
    // Only the two names may remain; a temporary or backup file left by the failed run would show
    // up here.
    EXPECT_EQ(names, (std::set<std::string>{"release.key", "release.key.pub"}));
  }
}

TEST_F(SigningCliTest, KeygenRefusesAnEmptyPassword) {
  ScopedPassword password("");
  CliRun run = RunTool({"keygen", temp.Path("k")});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--no-password"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(testing::PathFromUtf8(temp.Path("k"))));
}

TEST_F(SigningCliTest, AWrongPasswordSignsNothing) {
  ASSERT_TRUE(signing::StartSigning());
  // The key is made through the library because that lets the test choose kQuickLimits;
  // StartSigning has to succeed before it.
  signing::KeyPair pair = signing::GenerateKeyPair();
  std::string right = "right";
  std::string key = temp.Write("quick.key", *signing::FormatSecretKeyFile(pair.secretKey, &right, kQuickLimits));
  {
    // The block ends the wrong password's scope before the right one is set below.
    ScopedPassword password("wrong");
    CliRun run = RunTool({"sign", list, "--key", key});
    EXPECT_EQ(run.status, cli::kExitFailure);
    EXPECT_EQ(run.err, "tarvelo-cli sign: wrong password for " + key + "\n");
    // SetUp makes no signature, so a file here could only come from the refused run.
    EXPECT_FALSE(std::filesystem::exists(testing::PathFromUtf8(signature)));
  }
  ScopedPassword password(right);
  EXPECT_EQ(RunTool({"sign", list, "--key", key}).status, cli::kExitOk);
  temp.Write("quick.pub", signing::FormatPublicKeyFile(pair.publicKey));
  EXPECT_EQ(RunTool({"verify-signature", list, "--pub", temp.Path("quick.pub")}).status, cli::kExitOk);
}

// These two derive keys at minisign's own cost (1 GiB, seconds each), as real keys do.
TEST_F(SigningCliTest, APasswordKeyFromKeygenSignsInMinisign) {
  std::string key = temp.Path("release.key");
  {
    // The password is set for keygen alone; minisign gets it below as an answer to its own prompt.
    ScopedPassword password("s3cret");
    ASSERT_EQ(RunTool({"keygen", key}).status, cli::kExitOk);
  }
  EXPECT_TRUE(ReadBytes(key).starts_with("untrusted comment: "));
  ASSERT_EQ(RunMinisign({"-S", "-s", key, "-m", list}, "s3cret\n"), 0);
  EXPECT_EQ(RunTool({"verify-signature", list, "--pub", key + ".pub"}).status, cli::kExitOk);
}

TEST_F(SigningCliTest, APasswordKeyFromMinisignSignsHere) {
  std::string pub = temp.Path("m.pub"), key = temp.Path("m.key");
  // The password is given twice because minisign asks for a new one again to confirm it.
  ASSERT_EQ(RunMinisign({"-G", "-p", pub, "-s", key}, "s3cret\ns3cret\n"), 0);
  ScopedPassword password("s3cret");
  CliRun run = RunTool({"sign", list, "--key", key});
  ASSERT_EQ(run.status, cli::kExitOk) << run.err;
  EXPECT_EQ(RunMinisign({"-V", "-p", pub, "-m", list}), 0);
}

}  // namespace
}  // namespace tarvelo
