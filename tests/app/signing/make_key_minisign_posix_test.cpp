// Keys made by 生成签名密钥…, judged by minisign itself: it checks what 签名列表… signed
// with them and signs with the secret key file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/signing/make_key_command.h"
#include "app/signing/sign_list_command.h"
#include "signing/minisign_key.h"
#include "tests/fake_ui_port.h"
#include "tests/minisign_tool.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using testing::FakeUiPort;
using testing::RunMinisign;

TEST(MakeKeyMinisign, APairMadeWithOrWithoutPasswordIsOneMinisignReadsAndChecks) {
  ASSERT_TRUE(signing::StartSigning());
  // The empty password makes an unencrypted key. The other one holds non-ASCII characters and a
  // space, so both programs must derive the key from the same bytes.
  for (const std::string password : {"", "口令 s3cret"}) {
    SCOPED_TRACE(password.empty() ? "no password" : "password");
    testing::TempFolder temp;
    const std::string key = temp.Path("tarvelo.key");
    const std::string list = temp.Write("UpdateList.xml", "<?xml version=\"1.0\"?>\r\n<UpdateList/>\r\n");
    AppState state;
    state.CurrentListPath = list;
    FakeUiPort port;
    NewKeyPasswordRequest typed;
    typed.noPassword = password.empty();
    typed.password = typed.repeated = password;
    port.newKeyPasswordAnswers = {typed};
    // The first path answers the save dialog of MakeKeyCommand, the second the open dialog of
    // SignListCommand.
    port.dialogPaths = {key, key};
    SigningTermsRequest terms;
    terms.password = password;
    terms.version = "3";
    port.signingAnswers = {terms};
    MakeKeyCommand(state, port);
    SignListCommand(state, port);
    ASSERT_EQ(port.signingRequests.size(), 1u);
    EXPECT_EQ(port.signingRequests[0].askPassword, !password.empty());

    EXPECT_EQ(RunMinisign({"-V", "-p", key + ".pub", "-m", list}), 0) << port.messages.back().text;
    // Masks out the owner's bits: mode 0600 leaves none, while 0640 would leave group_read and
    // fail.
    const std::filesystem::perms others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
    EXPECT_EQ(std::filesystem::status(key).permissions() & others, std::filesystem::perms::none);

    const std::string other = temp.Write("other.txt", "other\n");
    // Here minisign decrypts the secret key file itself, which the check of the tool's own
    // signature above doesn't cover. An encrypted key needs the password followed by a newline;
    // one without a password gets no input.
    ASSERT_EQ(RunMinisign({"-S", "-s", key, "-m", other}, password.empty() ? "" : password + "\n"), 0);
    EXPECT_EQ(RunMinisign({"-V", "-p", key + ".pub", "-m", other}), 0);
  }
}

}  // namespace
}  // namespace tarvelo
