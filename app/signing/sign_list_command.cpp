/*
 * Signs the saved list file with a minisign secret key and writes the signature next to it.
 * SignListCommand first makes sure the file on disk matches the list, then reads the key file,
 * asks for password, version and expiry, unlocks the key, and signs. Each helper reports its own
 * failure and returns an empty result, so the command just stops. The key path and the typed terms
 * stay in the shared state as suggestions for the next signing.
 */
#include "app/signing/sign_list_command.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "app/save_list_command.h"
#include "common/file_system.h"
#include "common/text.h"
#include "model/job.h"
#include "signing/list_signature.h"
#include "signing/list_terms.h"
#include "signing/minisign_key.h"
#include "signing/minisign_text.h"

namespace tarvelo {
namespace {

constexpr char kCaption[] = "签名列表";
constexpr int64_t kSecondsPerDay = 86400;
// Keeps the expiry sum far from overflow: 1000000 days are 86400000000 seconds, which an int64_t
// holds easily.
constexpr uint64_t kMaxDays = 1000000;

void Refuse(UiPort& port, const std::string& text) {
  port.ShowMessage(WindowId::Main, text, kCaption, MessageIcon::Error);
}

// The whole text has to be one number that fits: 12 passes, while an empty text, -1, 12a, a
// leading space or a value beyond 64 bits fails.
bool ReadCount(const std::string& text, uint64_t& value) {
  auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && stop == text.data() + text.size();
}

// The version and expiry as typed, or nullopt after saying what is wrong. Empty is none.
std::optional<signing::ListTerms> ReadTerms(const SigningTermsRequest& request, int64_t now, UiPort& port) {
  // An empty field leaves its has flag unset, which differs from a typed version 0.
  signing::ListTerms terms;
  if (!request.version.empty()) {
    if (!ReadCount(request.version, terms.version)) {
      Refuse(port, "版本号应为不小于0的整数：" + request.version);
      return std::nullopt;
    }
    terms.hasVersion = true;
  }
  if (!request.expiresInDays.empty()) {
    uint64_t days = 0;
    // For example, 30 days add 30 * 86400 = 2592000 seconds to now, while 0 is refused because it
    // would expire at once.
    if (!ReadCount(request.expiresInDays, days) || days == 0 || days > kMaxDays) {
      Refuse(port, "有效天数应为1到" + std::to_string(kMaxDays) + "之间的整数：" + request.expiresInDays);
      return std::nullopt;
    }
    terms.hasExpiry = true;
    terms.expires = now + static_cast<int64_t>(days) * kSecondsPerDay;
  }
  return terms;
}

std::optional<signing::SecretKeyFile> ReadKeyFile(const std::string& path, UiPort& port) {
  std::string text;
  // The read is bounded, so picking some huge file by mistake does not load all of it. Text that
  // was read but is no key file is refused below with a different message.
  if (ReadWholeFileUpTo(path, signing::kMaxMinisignFileBytes, text) == BoundedRead::Unreadable) {
    Refuse(port, "无法读取私钥文件：" + path);
    return std::nullopt;
  }
  std::optional<signing::SecretKeyFile> file = signing::ParseSecretKeyFile(text);
  if (!file) Refuse(port, "不是minisign私钥文件：" + path);
  return file;
}

// An encrypted key takes seconds of scrypt to open, which the tool shows as busy.
bool Unlock(const signing::SecretKeyFile& file, std::string& password, const std::string& keyPath,
            signing::SecretKey& key, UiPort& port) {
  signing::KeyUnlock unlocked = signing::KeyUnlock::Ok;
  // The same work runs either way; the result comes back through the captured variable because
  // RunWhileBusy is given a plain callback.
  const auto unlock = [&] { unlocked = signing::UnlockSecretKey(file, password, key); };
  if (file.encrypted) {
    port.RunWhileBusy("正在解开私钥…", unlock);
  } else {
    unlock();
  }
  // Wiped before the outcome is looked at, so every path out of this function leaves the password
  // empty.
  signing::WipeText(password);
  switch (unlocked) {
    case signing::KeyUnlock::Ok: return true;
    case signing::KeyUnlock::WrongPassword: Refuse(port, "私钥密码不正确。"); break;
    case signing::KeyUnlock::Damaged: Refuse(port, "私钥文件已损坏（校验和不符）：" + keyPath); break;
    case signing::KeyUnlock::OutOfMemory: Refuse(port, "内存不足，无法解开私钥。"); break;
  }
  return false;
}

// "2027-02-04 10:00 UTC"
std::string UtcMinuteText(int64_t seconds) {
  using namespace std::chrono;
  // Times are floored to the day and then to the minute, so 10:00:59 is shown as 10:00.
  const sys_seconds time{std::chrono::seconds{seconds}};
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss<minutes> clock{floor<minutes>(time - day)};
  // The usual text takes 20 characters and a NUL, which leaves room for longer years.
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d UTC", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()));
  return text;
}

std::string TermsText(const signing::ListTerms& terms) {
  return (terms.hasVersion ? "版本：" + std::to_string(terms.version) : std::string("无版本")) + "\n" +
         (terms.hasExpiry ? "有效期至：" + UtcMinuteText(terms.expires) : std::string("不过期"));
}

// The list's file as last saved, which is what signing reads; empty when there is none
// (the user said No, cancelled the save, or it failed and was reported). A list without a
// file is signed in the file it was just saved to, though it does not take it as its own.
std::string SavedListFile(AppState& state, UiPort& port) {
  // A list without a file goes on to the question even when it is unmodified, since there is
  // nothing on disk to sign.
  if (!state.CurrentListPath.empty() && !state.ListModified()) return state.CurrentListPath;
  if (!port.AskYesNo(WindowId::Main, "列表有未保存的修改，是否先保存？", kCaption, MessageIcon::Warning)) return {};
  // This save runs as a job of its own, which has ended by the time the signing goes on.
  const std::string saved = SaveListNamingFile(state, port);
  // Rows changed while the save let events run are not in the file.
  return state.ListModified() ? std::string() : saved;
}

}  // namespace

void SignListCommand(AppState& state, UiPort& port) {
  if (RefuseWhileBusy(state, port, WindowId::Main)) return;
  const std::string listPath = SavedListFile(state, port);
  if (listPath.empty()) return;
  OpenDialogRequest dialog;
  dialog.title = "选择私钥文件";
  dialog.filter = "minisign私钥文件|*.key|所有文件|*.*";
  if (!state.SigningKeyPath.empty()) dialog.initialFolder = GetParentFolder(state.SigningKeyPath, kPathSeparator);
  const std::string keyPath = port.ShowOpenFileDialog(dialog);
  if (keyPath.empty()) return;
  std::optional<signing::SecretKeyFile> keyFile = ReadKeyFile(keyPath, port);
  if (!keyFile) return;
  // Set after the key file has been parsed, so a wrong pick does not replace the remembered key.
  state.SigningKeyPath = keyPath;

  SigningTermsRequest request;
  request.listPath = listPath;
  // An unencrypted key needs no password, so the box does not ask for one.
  request.askPassword = keyFile->encrypted;
  request.version = state.SigningVersion;
  request.expiresInDays = state.SigningExpiresInDays;
  const bool answered = port.AskSigningTerms(request);
  // Kept as typed and before the check, so a refused entry is there to be corrected next time. A
  // cancelled box changes nothing.
  if (answered) {
    state.SigningVersion = request.version;
    state.SigningExpiresInDays = request.expiresInDays;
  }
  // Taken once, so the expiry and the time passed to the trusted comment count from the same
  // moment.
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  std::optional<signing::ListTerms> terms = answered ? ReadTerms(request, now, port) : std::nullopt;
  // StartSigning is reached only with valid terms. When terms is set inside this branch, it was
  // therefore StartSigning that failed, and ReadTerms has said nothing yet.
  if (!terms || !signing::StartSigning()) {
    signing::WipeText(request.password);
    if (terms) Refuse(port, "系统没有提供随机数，无法签名。");
    return;
  }
  signing::SecretKey key;
  // Unlock wipes the password itself, on success and on failure.
  if (!Unlock(*keyFile, request.password, keyPath, key, port)) return;

  std::optional<std::string> signature =
      signing::SignListFile(listPath, key, signing::SignatureTrustedComment(LastPathComponent(listPath), now, *terms));
  if (!signature) {
    Refuse(port, "无法读取列表文件：" + listPath);
    return;
  }
  // Appended to the full name, so list.xml gets list.xml.minisig.
  const std::string signaturePath = listPath + ".minisig";
  // A result here is the reason for a failure; an empty one means the signature was written.
  if (WriteFileReplacingOrWhy(signaturePath, *signature)) {
    Refuse(port, "无法写入签名文件：" + signaturePath);
    return;
  }
  port.ShowMessage(WindowId::Main, "已写入签名文件：" + signaturePath + "\n密钥ID：" + signing::KeyIdText(key.id) +
                       "\n" + TermsText(*terms),
                   kCaption, MessageIcon::Information);
}

}  // namespace tarvelo
