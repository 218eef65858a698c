// 签名列表… through the main window: the key chosen, the password typed into the box
// without echo, the version and expiry given, and <list>.minisig written. The signature
// is kept for minisign itself to check (the tool_signature_minisign entry).
#include <windows.h>

#include <sodium.h>

#include <string>

#include "app/win/main_menu.h"
#include "common/file_system.h"
#include "common/utf8.h"
#include "signing/list_terms.h"
#include "signing/minisign_key.h"
#include "signing/minisign_signature.h"
#include "tests/win/gui_test_support.h"
#include "win/signing_terms_box.h"

namespace tarvelo::testing {
namespace {

// What the box's timer types: a test has no keyboard, so the texts go in directly.
struct Typing {
  std::wstring password, version, days;
  bool passwordHidden = false;
  bool seen = false;
};
// A timer callback gets no pointer of its own, so the texts reach it here. The test points this at
// a local and sets it back to null after the command.
Typing* g_typing = nullptr;

// Runs inside the message loop that the box keeps while the test waits in SendMessageW. A tick
// that comes before the box exists returns with the timer still set, so the next one, 20 ms later,
// tries again.
void CALLBACK AnswerSigningBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowW(kSigningTermsBoxClass, nullptr);
  if (box == nullptr || g_typing == nullptr) return;
  // Stopped before the click below, so that no further tick types into the box a second time.
  KillTimer(nullptr, timer);
  g_typing->seen = true;
  HWND password = GetDlgItem(box, IDC_SIGNING_PASSWORD);
  // An edit control that echoes its text answers 0 here.
  g_typing->passwordHidden = password != nullptr && SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0) != 0;
  SetWindowTextW(password, g_typing->password.c_str());
  SetWindowTextW(GetDlgItem(box, IDC_SIGNING_VERSION), g_typing->version.c_str());
  SetWindowTextW(GetDlgItem(box, IDC_SIGNING_EXPIRY_DAYS), g_typing->days.c_str());
  SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
}

class SignListWindowTest : public GuiTest {};

TEST_F(SignListWindowTest, TheMenuSignsTheSavedListWithThePasswordTypedInTheBox) {
  // Kept beside the tests, for minisign to check after this suite.
  const std::string folder = GetExecutableFolder() + "tool_signed\\";
  CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
  ASSERT_TRUE(signing::StartSigning());
  signing::KeyPair pair = signing::GenerateKeyPair();
  const std::string password = "口令 s3cret";
  const signing::KdfLimits quick{crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_INTERACTIVE,
                                 crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_INTERACTIVE};
  ASSERT_FALSE(WriteFileReplacingOrWhy(folder + "release.key",
                                       *signing::FormatSecretKeyFile(pair.secretKey, &password, quick)));
  ASSERT_FALSE(WriteFileReplacingOrWhy(folder + "release.key.pub", signing::FormatPublicKeyFile(pair.publicKey)));
  const std::string list = folder + "UpdateList.xml";
  ASSERT_FALSE(WriteFileReplacingOrWhy(list, "<?xml version=\"1.0\"?>\r\n<UpdateList/>\r\n"));
  // Without this a signature left by an earlier run could pass for the new one.
  DeleteFileW(Utf8ToWide(list + ".minisig").c_str());

  OpenMain();
  state.CurrentListPath = list;
  port.dialogPaths = {folder + "release.key"};
  Typing typing{Utf8ToWide(password), L"41", L"30"};
  g_typing = &typing;
  // With no window the id passed is ignored: Windows makes a new one and hands it to the callback,
  // which needs it for KillTimer. It must be set first, as the SendMessageW below does not return
  // until the box is answered.
  SetTimer(nullptr, 0, 20, AnswerSigningBox);
  SendMessageW(main, WM_COMMAND, IDM_SIGN_LIST, 0);
  g_typing = nullptr;

  EXPECT_TRUE(typing.seen);
  EXPECT_TRUE(typing.passwordHidden);
  EXPECT_EQ(FindWindowW(kSigningTermsBoxClass, nullptr), nullptr);
  ASSERT_FALSE(port.messages.empty());
  EXPECT_EQ(port.messages.back().text.rfind("已写入签名文件：" + list + ".minisig", 0), 0u) << port.messages.back().text;
  std::string text;
  ASSERT_TRUE(ReadWholeFile(list + ".minisig", text));
  std::optional<signing::Signature> signature = signing::ParseSignatureFile(text);
  ASSERT_TRUE(signature);
  signing::Prehash hash;
  ASSERT_TRUE(signing::PrehashFile(list, hash));
  // The hash is taken afresh from the list on disk and checked with the public half of the pair,
  // so a good result ties the signature to this file and this key.
  EXPECT_EQ(signing::CheckSignature(signing::PrehashMessage(hash), *signature, pair.publicKey),
            signing::SignatureCheck::Good);
  signing::ListTerms terms;
  ASSERT_TRUE(signing::ReadListTerms(signature->trustedComment, terms));
  EXPECT_EQ(terms.version, 41u);
  EXPECT_TRUE(terms.hasExpiry);
  EXPECT_EQ(state.SigningVersion, "41");
}

}  // namespace
}  // namespace tarvelo::testing
