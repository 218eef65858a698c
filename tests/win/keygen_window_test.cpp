// 生成签名密钥… through the main window's menu: the passwords typed into the real box,
// the key made while the window shows it is busy, then 签名列表… with that key. The pair
// and the signature are kept for minisign itself to check (the tool_keygen_minisign entry).
#include <windows.h>

#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/utf8.h"
#include "signing/minisign_key.h"
#include "signing/minisign_signature.h"
#include "tests/win/gui_test_support.h"
#include "win/new_key_password_box.h"
#include "win/signing_terms_box.h"
#include "win/window_classes.h"

namespace tarvelo::testing {
namespace {

// What the timers saw and type: a test has no keyboard, so the texts go in directly.
struct Script {
  HWND main = nullptr;
  std::vector<std::pair<std::wstring, std::wstring>> passwordRounds;  // password, repeated
  size_t roundsTyped = 0;
  HWND lastBox = nullptr;
  bool passwordsHidden = true;
  bool noPasswordDisablesFields = false;
  std::wstring signingPassword;
  std::string listPathShown;
  std::string busyText;  // the status text the probe waits for
  bool busySeen = false, busyWindowDisabled = false, busyCursorWaits = false;
};
Script* g_script = nullptr;

bool EditHidesText(HWND edit) { return edit != nullptr && SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0) != 0; }

std::string StatusBarText(HWND main) {
  wchar_t text[1024] = {};
  SendMessageW(GetDlgItem(main, kStatusBarId), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
  return WideToUtf8(text);
}

// Answers each password box that comes up with the next round; the box comes back after a
// round the command refuses.
void CALLBACK AnswerPasswordBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowW(kNewKeyPasswordBoxClass, nullptr);
  if (box == nullptr || g_script == nullptr || box == g_script->lastBox) return;
  g_script->lastBox = box;
  HWND password = GetDlgItem(box, IDC_NEW_KEY_PASSWORD);
  HWND repeated = GetDlgItem(box, IDC_NEW_KEY_REPEATED);
  HWND none = GetDlgItem(box, IDC_NEW_KEY_NO_PASSWORD);
  g_script->passwordsHidden = g_script->passwordsHidden && EditHidesText(password) && EditHidesText(repeated);
  // 不设密码 disables both fields, and unchecking it gives them back.
  SendMessageW(none, BM_CLICK, 0, 0);
  const bool disabled = !IsWindowEnabled(password) && !IsWindowEnabled(repeated);
  SendMessageW(none, BM_CLICK, 0, 0);
  g_script->noPasswordDisablesFields = disabled && IsWindowEnabled(password) && IsWindowEnabled(repeated);
  const auto& [typed, again] = g_script->passwordRounds[g_script->roundsTyped++];
  SetWindowTextW(password, typed.c_str());
  SetWindowTextW(repeated, again.c_str());
  if (g_script->roundsTyped == g_script->passwordRounds.size()) KillTimer(nullptr, timer);
  SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
}

void CALLBACK AnswerSigningBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowW(kSigningTermsBoxClass, nullptr);
  if (box == nullptr || g_script == nullptr) return;
  KillTimer(nullptr, timer);
  wchar_t shown[2048] = {};
  GetWindowTextW(GetDlgItem(box, IDC_SIGNING_LIST_PATH), shown, 2048);
  g_script->listPathShown = WideToUtf8(shown);
  SetWindowTextW(GetDlgItem(box, IDC_SIGNING_PASSWORD), g_script->signingPassword.c_str());
  SetWindowTextW(GetDlgItem(box, IDC_SIGNING_VERSION), L"5");
  SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
}

// Fires while the work runs on its thread, which is what shows the window still pumps.
void CALLBACK ProbeBusy(HWND, UINT, UINT_PTR timer, DWORD) {
  if (g_script == nullptr || StatusBarText(g_script->main) != g_script->busyText) return;
  KillTimer(nullptr, timer);
  g_script->busySeen = true;
  g_script->busyWindowDisabled = !IsWindowEnabled(g_script->main);
  g_script->busyCursorWaits = GetCursor() == LoadCursorW(nullptr, IDC_WAIT);
}

// The id of the main menu's item with that text, as a user finds it.
UINT MenuItemId(HMENU menu, const std::wstring& text) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      if (UINT id = MenuItemId(sub, text)) return id;
      continue;
    }
    wchar_t label[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), label, 128, MF_BYPOSITION);
    if (text == label) return GetMenuItemID(menu, i);
  }
  return 0;
}

class KeygenWindowTest : public GuiTest {
 protected:
  void TearDown() override {
    g_script = nullptr;
    GuiTest::TearDown();
  }
};

TEST_F(KeygenWindowTest, AKeyMadeThroughTheMenuSignsTheListThroughTheMenu) {
  const std::string folder = GetExecutableFolder() + "tool_signed\\";
  CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
  const std::string key = folder + "made.key";
  const std::string list = folder + "MadeList.xml";
  for (const std::string& old : {key, key + ".pub", list + ".minisig"}) DeleteFileW(Utf8ToWide(old).c_str());
  ASSERT_FALSE(WriteFileReplacingOrWhy(list, "<?xml version=\"1.0\"?>\r\n<UpdateList/>\r\n"));
  const std::wstring password = L"口令 s3cret";

  OpenMain();
  Script script;
  script.main = main;
  script.passwordRounds = {{password, L"口令 s3creT"}, {password, password}};
  script.busyText = "正在生成密钥…";
  g_script = &script;
  const UINT makeKey = MenuItemId(GetMenu(main), L"生成签名密钥…");
  ASSERT_NE(makeKey, 0u);
  const std::string statusBefore = StatusText();
  port.dialogPaths = {key};
  SetTimer(nullptr, 0, 20, AnswerPasswordBox);
  SetTimer(nullptr, 0, 20, ProbeBusy);
  SendMessageW(main, WM_COMMAND, makeKey, 0);

  EXPECT_EQ(script.roundsTyped, 2u);
  EXPECT_TRUE(script.passwordsHidden);
  EXPECT_TRUE(script.noPasswordDisablesFields);
  EXPECT_EQ(FindWindowW(kNewKeyPasswordBoxClass, nullptr), nullptr);
  EXPECT_TRUE(script.busySeen);
  EXPECT_TRUE(script.busyWindowDisabled);
  EXPECT_TRUE(script.busyCursorWaits);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(StatusText(), statusBefore);
  ASSERT_EQ(port.saveRequests.size(), 1u);
  EXPECT_EQ(port.saveRequests[0].defaultName, "tarvelo.key");
  ASSERT_EQ(port.messages.size(), 2u);
  EXPECT_EQ(port.messages[0].text, "两次输入的密码不一致。");
  EXPECT_EQ(port.messages[1].caption, "生成签名密钥");
  EXPECT_NE(port.messages[1].text.find(key + ".pub"), std::string::npos) << port.messages[1].text;
  std::string publicText;
  ASSERT_TRUE(ReadWholeFile(key + ".pub", publicText));
  std::optional<signing::PublicKey> publicKey = signing::ParsePublicKeyFile(publicText);
  ASSERT_TRUE(publicKey);

  state.CurrentListPath = list;
  port.dialogPaths = {key};
  script.signingPassword = password;
  script.busyText = "正在解开私钥…";
  script.busySeen = false;
  SetTimer(nullptr, 0, 20, AnswerSigningBox);
  SetTimer(nullptr, 0, 20, ProbeBusy);
  SendMessageW(main, WM_COMMAND, MenuItemId(GetMenu(main), L"签名列表…"), 0);

  EXPECT_EQ(script.listPathShown, "签名文件：" + list);
  EXPECT_TRUE(script.busySeen);
  ASSERT_FALSE(port.messages.empty());
  const std::string& shown = port.messages.back().text;
  EXPECT_EQ(shown.rfind("已写入签名文件：" + list + ".minisig", 0), 0u) << shown;
  EXPECT_NE(shown.find("\n版本：5\n不过期"), std::string::npos) << shown;
  std::string signatureText;
  ASSERT_TRUE(ReadWholeFile(list + ".minisig", signatureText));
  std::optional<signing::Signature> signature = signing::ParseSignatureFile(signatureText);
  ASSERT_TRUE(signature);
  signing::Prehash hash;
  ASSERT_TRUE(signing::PrehashFile(list, hash));
  EXPECT_EQ(signing::CheckSignature(signing::PrehashMessage(hash), *signature, *publicKey),
            signing::SignatureCheck::Good);
}

}  // namespace
}  // namespace tarvelo::testing
