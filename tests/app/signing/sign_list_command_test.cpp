#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <string>

#include "app/signing/sign_list_command.h"
#include "common/file_system.h"
#include "signing/minisign_key.h"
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

  SigningTermsRequest Answer(std::string password, std::string version, std::string days) {
    SigningTermsRequest answer;
    answer.password = std::move(password);
    answer.version = std::move(version);
    answer.expiresInDays = std::move(days);
    return answer;
  }

  std::string LastMessage() const { return port.messages.empty() ? "" : port.messages.back().text; }

  testing::TempFolder temp;
  AppState state;
  FakeUiPort port;
  std::string signatureFile;
};

TEST_F(SignListCommandTest, AListWithoutItsFileOrWithUnsavedChangesIsNotSigned) {
  std::string key = MakeKey("release.key", nullptr);
  AppState unsaved;
  FakeUiPort firstPort;
  SignListCommand(unsaved, firstPort);
  testing::MakeUnsavedEdit(state);
  port.dialogPaths = {key};
  SignListCommand(state, port);
  for (const FakeUiPort* asked : {&firstPort, &port}) {
    ASSERT_EQ(asked->messages.size(), 1u);
    EXPECT_EQ(asked->messages[0].text, "请先保存列表。");
    EXPECT_EQ(asked->messages[0].caption, "签名列表");
    EXPECT_TRUE(asked->openRequests.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(signatureFile));
}

TEST_F(SignListCommandTest, AKeyWithoutPasswordSignsWhatVerifySignatureAccepts) {
  std::string key = MakeKey("release.key", nullptr);
  port.dialogPaths = {key};
  port.signingAnswers = {Answer("", "12", "30")};
  SignListCommand(state, port);
  ASSERT_EQ(port.signingRequests.size(), 1u);
  EXPECT_FALSE(port.signingRequests[0].askPassword);
  EXPECT_EQ(LastMessage().rfind("已写入签名文件：" + signatureFile + "\n密钥ID：", 0), 0u) << LastMessage();
  CliRun run = RunTool({"verify-signature", state.CurrentListPath, "--pub", key + ".pub", "--min-version", "12"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\tfile:UpdateList.xml\thashed\tversion:12\texpires:"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nversion: 12\nexpires: "), std::string::npos) << run.out;
}

TEST_F(SignListCommandTest, APasswordIsAskedForAndAWrongOneSignsNothing) {
  const std::string password = "s3cret";
  std::string key = MakeKey("release.key", &password);
  port.dialogPaths = {key, key};
  port.signingAnswers = {Answer("wrong", "", ""), Answer(password, "", "")};
  SignListCommand(state, port);
  ASSERT_EQ(port.signingRequests.size(), 1u);
  EXPECT_TRUE(port.signingRequests[0].askPassword);
  EXPECT_EQ(LastMessage(), "私钥密码不正确。");
  EXPECT_FALSE(std::filesystem::exists(signatureFile));

  SignListCommand(state, port);
  EXPECT_EQ(RunTool({"verify-signature", state.CurrentListPath, "--pub", key + ".pub"}).status, 0);
}

TEST_F(SignListCommandTest, VersionAndDaysAreOfferedAgainAndCheckedBeforeSigning) {
  std::string key = MakeKey("release.key", nullptr);
  port.dialogPaths = {key, key, key, key};
  port.signingAnswers = {Answer("", "7", "14"), Answer("", "x7", "14"), Answer("", "8", "0")};
  SignListCommand(state, port);
  ASSERT_TRUE(std::filesystem::exists(signatureFile));
  std::filesystem::remove(signatureFile);

  SignListCommand(state, port);
  EXPECT_EQ(port.signingRequests[1].version, "7");
  EXPECT_EQ(port.signingRequests[1].expiresInDays, "14");
  EXPECT_EQ(LastMessage(), "版本号应为不小于0的整数：x7");
  SignListCommand(state, port);
  EXPECT_EQ(LastMessage(), "有效天数应为1到1000000之间的整数：0");
  EXPECT_FALSE(std::filesystem::exists(signatureFile));

  // Cancelled: nothing written, nothing said.
  size_t messages = port.messages.size();
  SignListCommand(state, port);
  EXPECT_EQ(port.signingRequests.back().version, "8");
  EXPECT_EQ(port.messages.size(), messages);
  EXPECT_FALSE(std::filesystem::exists(signatureFile));
  EXPECT_EQ(port.openRequests.back().initialFolder, temp.Path() + kPathSeparator);
}

TEST_F(SignListCommandTest, AFileThatIsNotAKeyIsRefusedBeforeAnythingIsAsked) {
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
