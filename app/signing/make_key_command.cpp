/*
 * Makes a signing key pair on request, asking all its questions before any key is made.
 * MakeKeyCommand settles the path, the replacement and the password in turn, and leaving any of
 * these steps ends the command with nothing written. The key files are then made inside
 * RunWhileBusy, and the outcome becomes one message box. The password lives in the request that
 * AskPassword fills, and is wiped once the files have been attempted.
 */
#include "app/signing/make_key_command.h"

#include <optional>
#include <string>

#include "common/file_system.h"
#include "common/text.h"
#include "model/job.h"
#include "signing/key_pair_files.h"
#include "signing/list_signature.h"
#include "signing/minisign_key.h"

namespace tarvelo {
namespace {

constexpr char kCaption[] = "生成签名密钥";

void Refuse(UiPort& port, const std::string& text) {
  port.ShowMessage(WindowId::Main, text, kCaption, MessageIcon::Error);
}

// False when the box was cancelled; otherwise the answer holds a password, or noPassword.
// Two different passwords, or none without 不设密码, ask again.
bool AskPassword(UiPort& port, NewKeyPasswordRequest& answer) {
  for (;;) {
    // Each round starts from an empty request, so nothing typed in a refused round carries over.
    answer = {};
    const bool answered = port.AskNewKeyPassword(answer);
    // Compared before the repeated text is wiped on the next line, since afterwards the two could
    // no longer be told apart.
    const bool same = answer.password == answer.repeated;
    signing::WipeText(answer.repeated);
    // With noPassword ticked, whatever was typed is dropped and need not match.
    if (answered && answer.noPassword) signing::WipeText(answer.password);
    if (answered && (answer.noPassword || (same && !answer.password.empty()))) return true;
    signing::WipeText(answer.password);
    if (!answered) return false;
    Refuse(port, !same ? "两次输入的密码不一致。" : "密码不能为空；不需要密码请勾选“不设密码”。");
  }
}

std::string MadeText(const std::string& secretPath, bool hasPassword, const signing::PublicKey& key) {
  return "已生成签名密钥。\n私钥文件：" + secretPath + (hasPassword ? "" : "（无密码）") +
         "，请妥善保管，不要外传\n公钥文件：" + signing::PublicKeyPath(secretPath) +
         "\n密钥ID：" + signing::KeyIdText(key.id) +
         "\n客户端这样检查列表：minisign -Vm LIST -P " + signing::PublicKeyBase64(key);
}

}  // namespace

void MakeKeyCommand(AppState& state, UiPort& port) {
  if (RefuseWhileBusy(state, port, WindowId::Main)) return;
  SaveDialogRequest dialog;
  dialog.title = "保存私钥文件";
  dialog.defaultName = "tarvelo.key";
  dialog.filter = "minisign私钥文件|*.key";
  if (!state.SigningKeyPath.empty()) dialog.initialFolder = GetParentFolder(state.SigningKeyPath, kPathSeparator);
  const std::string secretPath = port.ShowSaveFileDialog(dialog);
  if (secretPath.empty()) return;
  // Looks for either file of the pair, so a leftover public key also leads to the question.
  const std::optional<std::string> existing = signing::ExistingKeyPairFile(secretPath);
  if (existing && !port.AskYesNo(WindowId::Main, *existing + " 已存在，是否替换？", kCaption, MessageIcon::Warning,
                                 true)) {
    return;
  }
  NewKeyPasswordRequest password;
  if (!AskPassword(port, password)) return;
  const bool hasPassword = !password.noPassword;

  signing::MadeKeyPair made;
  port.RunWhileBusy("正在生成密钥…", [&] {
    // An existing file gets this far only after a Yes, so has_value() doubles as the permission to
    // replace. A null password asks for an unprotected key.
    made = signing::MakeKeyPairFiles(secretPath, hasPassword ? &password.password : nullptr, existing.has_value());
  });
  // Must stay after RunWhileBusy, because the work reads the password through a pointer.
  signing::WipeText(password.password);
  switch (made.outcome) {
    case signing::KeyPairMaking::Made: break;
    case signing::KeyPairMaking::FileExists: Refuse(port, "文件已存在：" + made.existingPath); return;
    case signing::KeyPairMaking::NoRandomness: Refuse(port, "系统没有提供随机数，无法生成密钥。"); return;
    case signing::KeyPairMaking::OutOfMemory: Refuse(port, "内存不足，无法用密码保护私钥。"); return;
    case signing::KeyPairMaking::CannotWrite:
      Refuse(port,
             "无法写入密钥文件：" + secretPath + "、" + signing::PublicKeyPath(secretPath) + "；两个文件都未改动。");
      return;
  }
  // Remembered only for a pair that was made; the folder then opens first in the next key dialog.
  state.SigningKeyPath = secretPath;
  port.ShowMessage(WindowId::Main, MadeText(secretPath, hasPassword, made.publicKey), kCaption,
                   MessageIcon::Information);
}

}  // namespace tarvelo
