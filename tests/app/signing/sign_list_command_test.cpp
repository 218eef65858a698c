/*
 * Runs SignListCommand with queued dialog answers and checks the .minisig file it writes, the
 * boxes it shows and the order in which it asks. The order seen is: an offer to save unsaved
 * changes, the key file, the box for password and terms, then the signature. A refusal or cancel
 * at one step must leave the later ones untouched. Accepted signatures are checked by running the
 * verify-signature command on the files, or by parsing them back. State kept between runs supplies
 * the terms and the folder offered next time.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/signing/sign_list_command.h"
#include "common/file_system.h"
#include "signing/list_terms.h"
#include "signing/minisign_key.h"
#include "signing/minisign_signature.h"
#include "tests/cli_run.h"
#include "tests/fake_ui_port.h"
#include "tests/test_files.h"
#include "tests/unsaved_edit.h"

namespace tarvelo {
namespace {

using testing::CliRun;
using testing::FakeUiPort;
using testing::RunTool;

// scrypt's cheapest standard setting, for keys that need not cost seconds here.
constexpr signing::KdfLimits kQuickLimits{crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_INTERACTIVE};

// Starts each test with a saved, unmodified list in a fresh folder. The signature is expected
// beside it, at the list's path plus ".minisig".
class SignListCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(signing::StartSigning());
    state.CurrentListPath = temp.Write("UpdateList.xml", "<UpdateList/>\r\n");
    signatureFile = state.CurrentListPath + ".minisig";
  }

  // A key pair as keygen writes it; with a password, encrypted at the quick cost.
  std::string MakeKey(const std::string& name, const std::string* password) {
    signing::KeyPair pair = signing::GenerateKeyPair();
    temp.Write(name + ".pub", signing::FormatPublicKeyFile(pair.publicKey));
    return temp.Write(name, *signing::FormatSecretKeyFile(pair.secretKey, password, kQuickLimits));
  }

  // Takes the fields as typed text, so tests can pass malformed numbers. An empty version signs
  // without a version and empty days without an expiry.
  SigningTermsRequest Answer(std::string password, std::string version, std::string days) {
    SigningTermsRequest answer;
    answer.password = std::move(password);
    answer.version = std::move(version);
    answer.expiresInDays = std::move(days);
    return answer;
  }

  // Gives an empty string when no message was shown, because back() on an empty vector is
  // undefined.
  static std::string LastPortMessage(const FakeUiPort& asked) {
    return asked.messages.empty() ? "" : asked.messages.back().text;
  }
  std::string LastMessage() const { return LastPortMessage(port); }

  testing::TempFolder temp;
  AppState state;
  FakeUiPort port;
  std::string signatureFile;
};

TEST_F(SignListCommandTest, AnUnsavedListIsOfferedToBeSavedAndSignedOnlyOnceItIs) {
  const std::string key = MakeKey("release.key", nullptr);
  struct Case {
    const char* name;
    bool hasFile;
    bool saveFirst;
    const char* savedAs;  // the save dialog's answer, "" a cancel; nullptr when none is shown
    bool signs;
  };
  // A list with a file saves straight to it, so no save dialog appears. A list without one needs
  // the dialog, and a cancel there stops the signing just as a no to the question does.
  const Case cases[] = {{"changed, not saved", true, false, nullptr, false},
                        {"changed, saved to its file", true, true, nullptr, true},
                        {"no file, not saved", false, false, nullptr, false},
                        {"no file, save cancelled", false, true, "", false},
                        {"no file, saved", false, true, "Saved.xml", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    AppState changed;
    if (c.hasFile) changed.CurrentListPath = folder.Write("UpdateList.xml", "<UpdateList/>\r\n");
    testing::MakeUnsavedEdit(changed);
    FakeUiPort asked;
    asked.answers = {c.saveFirst};
    // Answers are taken in order, so the save dialog's path has to come before the key's. For
    // "Saved.xml" the queue is that path, then the key; for nullptr it is the key alone.
    if (c.savedAs != nullptr) asked.dialogPaths.push_back(*c.savedAs ? folder.Path(c.savedAs) : "");
    asked.dialogPaths.push_back(key);
    asked.signingAnswers = {Answer("", "", "")};
    SignListCommand(changed, asked);

    ASSERT_FALSE(asked.messages.empty());
    EXPECT_TRUE(asked.messages[0].question);
    EXPECT_EQ(asked.messages[0].text, "列表有未保存的修改，是否先保存？");
    EXPECT_EQ(asked.messages[0].caption, "签名列表");
    EXPECT_EQ(asked.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(asked.saveRequests.size(), c.savedAs != nullptr ? 1u : 0u);
    if (!c.signs) {
      // A list left unsaved stops the command before the key dialog, so the queued key and terms
      // go unused.
      EXPECT_TRUE(asked.openRequests.empty());
      EXPECT_TRUE(asked.signingRequests.empty());
      for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
        EXPECT_NE(file.path().extension(), ".minisig") << file.path();
      }
      continue;
    }
    const std::string list = c.savedAs != nullptr ? folder.Path(c.savedAs) : folder.Path("UpdateList.xml");
    // Saving a list that had no file leaves CurrentListPath empty even though the list no longer
    // counts as modified. The command therefore has to sign the path that was just saved, not
    // CurrentListPath.
    EXPECT_EQ(changed.CurrentListPath, c.hasFile ? list : "");
    EXPECT_FALSE(changed.ListModified());
    ASSERT_EQ(asked.signingRequests.size(), 1u);
    EXPECT_EQ(asked.signingRequests[0].listPath, list);
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(list, saved));
    // The file no longer holds its first text, which shows that the edit reached the disk and that
    // the signature covers the edited list.
    EXPECT_NE(saved, "<UpdateList/>\r\n");
    CliRun run = RunTool({"verify-signature", list, "--pub", key + ".pub"});
    EXPECT_EQ(run.status, 0) << run.err << LastPortMessage(asked);
  }
}

TEST_F(SignListCommandTest, TheSuccessBoxShowsTheVersionAndExpiryWritten) {
  const std::string key = MakeKey("release.key", nullptr);
  struct Case {
    const char* version;
    const char* days;
  };
  // Version "0" is a real version and must not be shown as none; only an empty field means that.
  // The last case has an expiry without a version, so the two lines vary independently.
  for (const Case& c : {Case{"12", "30"}, Case{"", ""}, Case{"0", ""}, Case{"", "1"}}) {
    SCOPED_TRACE(std::string(c.version) + "/" + c.days);
    FakeUiPort asked;
    asked.dialogPaths = {key};
    asked.signingAnswers = {Answer("", c.version, c.days)};
    // The port is new for each case but the state is shared, so each run replaces the signature
    // file of the one before.
    SignListCommand(state, asked);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(signatureFile, text));
    std::optional<signing::Signature> signature = signing::ParseSignatureFile(text);
    ASSERT_TRUE(signature);
    signing::ListTerms terms;
    ASSERT_TRUE(signing::ReadListTerms(signature->trustedComment, terms));
    EXPECT_EQ(terms.hasVersion, *c.version != '\0');
    EXPECT_EQ(terms.hasExpiry, *c.days != '\0');
    // The expected lines are built from the terms read back out of the signature, so the box is
    // held to what was written and not just to what was typed.
    std::string expected = terms.hasVersion ? "\n版本：" + std::to_string(terms.version) : "\n无版本";
    if (terms.hasExpiry) {
      const std::time_t expires = static_cast<std::time_t>(terms.expires);
      char when[40];
      // strftime returns 0 when the text doesn't fit. A date such as "2030-01-02 03:04 UTC" takes
      // 20 characters of the 40.
      ASSERT_NE(std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&expires)), 0u);
      expected += std::string("\n有效期至：") + when;
    } else {
      expected += "\n不过期";
    }
    const std::string shown = LastPortMessage(asked);
    // Only the end of the message is compared. Without this check a shorter message would make the
    // subtraction wrap around and substr throw.
    ASSERT_GE(shown.size(), expected.size());
    EXPECT_EQ(shown.substr(shown.size() - expected.size()), expected) << shown;
    if (terms.hasVersion) {
      EXPECT_EQ(std::to_string(terms.version), c.version);
    }
  }
}

TEST_F(SignListCommandTest, AKeyWithoutPasswordSignsWhatVerifySignatureAccepts) {
  std::string key = MakeKey("release.key", nullptr);
  port.dialogPaths = {key};
  port.signingAnswers = {Answer("", "12", "30")};
  SignListCommand(state, port);
  ASSERT_EQ(port.signingRequests.size(), 1u);
  EXPECT_FALSE(port.signingRequests[0].askPassword);
  EXPECT_EQ(port.signingRequests[0].listPath, state.CurrentListPath);
  // rfind with position 0 can match only at the start, so this tests for a prefix; the key ID that
  // follows is left open.
  EXPECT_EQ(LastMessage().rfind("已写入签名文件：" + signatureFile + "\n密钥ID：", 0), 0u) << LastMessage();
  // The minimum equals the signed version, 12, so the limit itself must be accepted.
  CliRun run = RunTool({"verify-signature", state.CurrentListPath, "--pub", key + ".pub", "--min-version", "12"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\tfile:UpdateList.xml\thashed\tversion:12\texpires:"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nversion: 12\nexpires: "), std::string::npos) << run.out;
}

TEST_F(SignListCommandTest, APasswordIsAskedForAndAWrongOneSignsNothing) {
  const std::string password = "s3cret";
  std::string key = MakeKey("release.key", &password);
  port.dialogPaths = {key, key};
  // One answer for each of the two runs. The wrong password ends the first run with a message and
  // no second box, so the right one is still queued for the next.
  port.signingAnswers = {Answer("wrong", "", ""), Answer(password, "", "")};
  SignListCommand(state, port);
  ASSERT_EQ(port.signingRequests.size(), 1u);
  EXPECT_TRUE(port.signingRequests[0].askPassword);
  EXPECT_EQ(LastMessage(), "私钥密码不正确。");
  // The key is opened while the tool shows it is busy; the status bar is given back after.
  EXPECT_EQ(port.statusHistory, (std::vector<std::string>{"正在解开私钥…", ""}));
  EXPECT_FALSE(std::filesystem::exists(signatureFile));

  SignListCommand(state, port);
  EXPECT_EQ(RunTool({"verify-signature", state.CurrentListPath, "--pub", key + ".pub"}).status, 0);
}

TEST_F(SignListCommandTest, VersionAndDaysAreOfferedAgainAndCheckedBeforeSigning) {
  std::string key = MakeKey("release.key", nullptr);
  // Four runs but only three answers: the last finds none and counts as a cancelled box.
  port.dialogPaths = {key, key, key, key};
  port.signingAnswers = {Answer("", "7", "14"), Answer("", "x7", "14"), Answer("", "8", "0")};
  SignListCommand(state, port);
  ASSERT_TRUE(std::filesystem::exists(signatureFile));
  // Removed so that the later checks for a missing file show that the refused and cancelled runs
  // wrote nothing.
  std::filesystem::remove(signatureFile);

  SignListCommand(state, port);
  EXPECT_EQ(port.signingRequests[1].version, "7");
  EXPECT_EQ(port.signingRequests[1].expiresInDays, "14");
  // Text that is only partly a number is refused whole; the 7 in "x7" is not picked out.
  EXPECT_EQ(LastMessage(), "版本号应为不小于0的整数：x7");
  SignListCommand(state, port);
  EXPECT_EQ(LastMessage(), "有效天数应为1到1000000之间的整数：0");
  EXPECT_FALSE(std::filesystem::exists(signatureFile));

  // Cancelled: nothing written, nothing said.
  size_t messages = port.messages.size();
  SignListCommand(state, port);
  // The "8" comes from the run refused for its days, so typed terms are remembered even when
  // nothing was signed with them.
  EXPECT_EQ(port.signingRequests.back().version, "8");
  EXPECT_EQ(port.messages.size(), messages);
  EXPECT_FALSE(std::filesystem::exists(signatureFile));
  EXPECT_EQ(port.openRequests.back().initialFolder, temp.Path() + kPathSeparator);
}

TEST_F(SignListCommandTest, AFileThatIsNotAKeyIsRefusedBeforeAnythingIsAsked) {
  // The first path can be read but holds a list, the second doesn't exist; each has its own
  // message. The key file is checked before the terms box opens, so nobody types a password for a
  // file that is no key.
  port.dialogPaths = {state.CurrentListPath, temp.Path("missing.key")};
  SignListCommand(state, port);
  EXPECT_EQ(LastMessage(), "不是minisign私钥文件：" + state.CurrentListPath);
  SignListCommand(state, port);
  EXPECT_EQ(LastMessage(), "无法读取私钥文件：" + temp.Path("missing.key"));
  EXPECT_TRUE(port.signingRequests.empty());
  EXPECT_FALSE(std::filesystem::exists(signatureFile));
}

}  // namespace
}  // namespace tarvelo
