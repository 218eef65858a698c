/*
 * Runs MakeKeyCommand against a FakeUiPort whose answers are queued before the call, then checks
 * the recorded requests and messages and the key files left in a temporary folder. The fixture
 * gives each test its own folder, AppState and port. That state also carries what one command
 * leaves for the next, so a key made here can be picked up by SignListCommand. Refusals are judged
 * as strictly as successes: the tests check that old bytes stay, that no half of a pair appears
 * and that no key path is remembered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/signing/make_key_command.h"
#include "app/signing/sign_list_command.h"
#include "common/file_system.h"
#include "signing/minisign_key.h"
#include "tests/cli_run.h"
#include "tests/fake_ui_port.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::FakeUiPort;
using testing::RunTool;

NewKeyPasswordRequest NoPassword() {
  NewKeyPasswordRequest answer;
  answer.noPassword = true;
  return answer;
}

NewKeyPasswordRequest Typed(std::string password, std::string repeated) {
  NewKeyPasswordRequest answer;
  answer.password = std::move(password);
  answer.repeated = std::move(repeated);
  return answer;
}

// The fallback text parses as neither kind of key file and differs from "old bytes", so a file
// that can't be read fails the expectation that uses it.
std::string FileText(const std::string& path) {
  std::string text;
  return ReadWholeFile(path, text) ? text : "(unreadable)";
}

class MakeKeyCommandTest : public ::testing::Test {
 protected:
  // Queues one answer for the save dialog. Tests that need another path, a cancel or a second
  // dialog assign dialogPaths again.
  void SetUp() override {
    ASSERT_TRUE(signing::StartSigning());
    key = temp.Path("tarvelo.key");
    port.dialogPaths = {key};
  }

  // The public half is looked for at the secret key's path plus ".pub". The result is empty when
  // that file is missing or doesn't parse.
  std::optional<signing::PublicKey> PublicKeyWritten() const {
    return signing::ParsePublicKeyFile(FileText(key + ".pub"));
  }

  testing::TempFolder temp;
  AppState state;
  FakeUiPort port;
  std::string key;
};

TEST_F(MakeKeyCommandTest, AKeyMadeInTheToolSignsListsThatVerifySignatureAccepts) {
  port.statusText = "3 个文件";
  port.newKeyPasswordAnswers = {NoPassword()};
  MakeKeyCommand(state, port);

  ASSERT_EQ(port.saveRequests.size(), 1u);
  EXPECT_EQ(port.saveRequests[0].title, "保存私钥文件");
  EXPECT_EQ(port.saveRequests[0].defaultName, "tarvelo.key");
  EXPECT_EQ(port.saveRequests[0].filter, "minisign私钥文件|*.key");
  std::optional<signing::PublicKey> publicKey = PublicKeyWritten();
  ASSERT_TRUE(publicKey);
  std::optional<signing::SecretKeyFile> secretFile = signing::ParseSecretKeyFile(FileText(key));
  ASSERT_TRUE(secretFile);
  EXPECT_FALSE(secretFile->encrypted);
  // The busy text while the key is made, then the status bar as it was.
  EXPECT_EQ(port.statusHistory, (std::vector<std::string>{"正在生成密钥…", "3 个文件"}));

  ASSERT_EQ(port.messages.size(), 1u);
  const testing::RecordedMessage& made = port.messages[0];
  EXPECT_EQ(made.caption, "生成签名密钥");
  EXPECT_EQ(made.icon, MessageIcon::Information);
  for (const std::string& part : {key, key + ".pub", "密钥ID：" + signing::KeyIdText(publicKey->id),
                                  "minisign -Vm LIST -P " + signing::PublicKeyBase64(*publicKey)}) {
    EXPECT_NE(made.text.find(part), std::string::npos) << part << "\n" << made.text;
  }

  // 签名列表… then starts in the new key's folder.
  state.CurrentListPath = temp.Write("UpdateList.xml", "<UpdateList/>\r\n");
  // Save and open dialogs draw on the same dialogPaths list, so the key's path is queued anew for
  // the open dialog of the signing command.
  port.dialogPaths = {key};
  port.signingAnswers = {SigningTermsRequest{}};
  SignListCommand(state, port);
  ASSERT_EQ(port.openRequests.size(), 1u);
  // The folder can reach the open dialog only through the state both commands share, since nothing
  // else here tells SignListCommand where the key was saved.
  EXPECT_EQ(port.openRequests[0].initialFolder, temp.Path() + kPathSeparator);
  testing::CliRun run = RunTool({"verify-signature", state.CurrentListPath, "--pub", key + ".pub"});
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(MakeKeyCommandTest, AnExistingHalfOfThePairIsReplacedOnlyWhenTheUserSaysYes) {
  struct Case {
    std::string existing;
    bool replace;
  };
  for (const Case& c : {Case{"tarvelo.key", false}, Case{"tarvelo.key.pub", false}, Case{"tarvelo.key", true},
                        Case{"tarvelo.key.pub", true}}) {
    SCOPED_TRACE(c.existing + (c.replace ? " replaced" : " kept"));
    testing::TempFolder folder;
    const std::string secret = folder.Path("tarvelo.key");
    const std::string old = folder.Write(c.existing, "old bytes\r\n");
    // The half that doesn't exist beforehand. With "tarvelo.key" in place, old equals secret and
    // other is "tarvelo.key.pub"; with the public file in place, other is the secret path.
    const std::string other = old == secret ? secret + ".pub" : secret;
    FakeUiPort asked;
    asked.dialogPaths = {secret};
    asked.answers = {c.replace};
    asked.newKeyPasswordAnswers = {NoPassword()};
    MakeKeyCommand(state, asked);

    ASSERT_FALSE(asked.messages.empty());
    const testing::RecordedMessage& question = asked.messages[0];
    EXPECT_TRUE(question.question);
    EXPECT_EQ(question.text, old + " 已存在，是否替换？");
    EXPECT_EQ(question.caption, "生成签名密钥");
    EXPECT_EQ(question.icon, MessageIcon::Warning);
    // A yes destroys the old bytes, so the question has to arrive with the No choice focused.
    EXPECT_TRUE(question.focusNo);
    if (c.replace) {
      EXPECT_NE(FileText(old), "old bytes\r\n");
      // Both halves must parse, whichever one was there before: a new half beside an old one would
      // not be a usable pair.
      EXPECT_TRUE(signing::ParsePublicKeyFile(FileText(secret + ".pub")));
      EXPECT_TRUE(signing::ParseSecretKeyFile(FileText(secret)));
    } else {
      // The question is the only message and the password box never opens, so a no ends the
      // command before a password is typed.
      EXPECT_EQ(asked.messages.size(), 1u);
      EXPECT_EQ(asked.newKeyPasswordAsks, 0);
      EXPECT_EQ(FileText(old), "old bytes\r\n");
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(other)));
    }
  }
}

TEST_F(MakeKeyCommandTest, DifferentOrNoPasswordsAreRefusedAndTheBoxIsAskedAgain) {
  // The first pair differs only in the case of its last letter. The second pair matches but is
  // empty, which is refused with its own text. The third answer is accepted, giving three asks,
  // two errors and one success message.
  port.newKeyPasswordAnswers = {Typed("s3cret", "s3creT"), Typed("", ""), NoPassword()};
  MakeKeyCommand(state, port);
  EXPECT_EQ(port.newKeyPasswordAsks, 3);
  ASSERT_EQ(port.messages.size(), 3u);
  const char* refusals[] = {"两次输入的密码不一致。", "密码不能为空；不需要密码请勾选“不设密码”。"};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(port.messages[i].text, refusals[i]);
    EXPECT_EQ(port.messages[i].caption, "生成签名密钥");
    EXPECT_EQ(port.messages[i].icon, MessageIcon::Error);
  }
  EXPECT_EQ(port.messages[2].icon, MessageIcon::Information);
  EXPECT_TRUE(PublicKeyWritten());
}

TEST_F(MakeKeyCommandTest, APairThatCannotBeWrittenIsReportedAndNothingIsLeft) {
  // The folder "missing" is never created, so neither half can be written there.
  const std::string missing = temp.Path("missing") + kPathSeparator + "tarvelo.key";
  port.dialogPaths = {missing};
  port.newKeyPasswordAnswers = {NoPassword()};
  MakeKeyCommand(state, port);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "无法写入密钥文件：" + missing + "、" + missing + ".pub；两个文件都未改动。");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Error);
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
  // A key that was not written must not become the remembered one, or the next signing would start
  // from a path with no key.
  EXPECT_TRUE(state.SigningKeyPath.empty());
}

TEST_F(MakeKeyCommandTest, ACancelledDialogOrPasswordBoxWritesNothing) {
  // The first run takes the empty path, a cancelled save dialog, and stops before the password
  // box. The second takes the key path, is refused for passwords that differ, and finds no further
  // answer when asked again, which counts as a cancel. That makes two asks in all.
  port.dialogPaths = {"", key};
  MakeKeyCommand(state, port);
  EXPECT_EQ(port.newKeyPasswordAsks, 0);
  port.newKeyPasswordAnswers = {Typed("s3cret", "other")};
  MakeKeyCommand(state, port);
  EXPECT_EQ(port.newKeyPasswordAsks, 2);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text, "两次输入的密码不一致。");
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
  EXPECT_TRUE(state.SigningKeyPath.empty());
}

}  // namespace
}  // namespace tarvelo
