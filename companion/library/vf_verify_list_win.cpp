// VF_VerifyList: the check an updater makes before it trusts a list's rows, with the same
// readers the CLI's verify-signature uses and libsodium's Ed25519, linked in statically so
// the library still imports nothing beyond kernel32 and user32.
#include "companion/library/vf_verify_list.h"

#include <windows.h>

#include <string_view>

#include "companion/library/file_reading_win.h"
#include "signing/blake2b.h"
#include "signing/list_terms.h"
#include "signing/minisign_reading.h"

namespace {

using tarvelo::library::OpenForReading;
namespace signing = tarvelo::signing;

// A signature file is a few hundred bytes; this bound is the CLI's too.
constexpr DWORD kMaxSignatureBytes = 64 * 1024;
constexpr DWORD kReadChunk = 64 * 1024;
// A legacy signature signs the list itself, which must then be in memory whole.
constexpr LONGLONG kMaxLegacyListBytes = 512LL * 1024 * 1024;
// Seconds between 1601, where FILETIME counts from, and 1970.
constexpr ULONGLONG kUnixEpochIn100ns = 116444736000000000ULL;

// Heap memory released when it goes out of scope.
class HeapBuffer {
 public:
  HeapBuffer() = default;
  explicit HeapBuffer(SIZE_T bytes) { Allocate(bytes); }
  ~HeapBuffer() {
    if (bytes_ != nullptr) HeapFree(GetProcessHeap(), 0, bytes_);
  }
  HeapBuffer(const HeapBuffer&) = delete;
  HeapBuffer& operator=(const HeapBuffer&) = delete;
  bool Allocate(SIZE_T bytes) {
    bytes_ = static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), 0, bytes));
    return bytes_ != nullptr;
  }
  unsigned char* get() const { return bytes_; }

 private:
  unsigned char* bytes_ = nullptr;
};

class OpenFile {
 public:
  explicit OpenFile(const wchar_t* path) : handle_(OpenForReading(path)) {}
  ~OpenFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  LONGLONG Length() const {
    LARGE_INTEGER length;
    return GetFileSizeEx(handle_, &length) ? length.QuadPart : -1;
  }
  // Fills bytes with up to wanted bytes; -1 on a read error, 0 at the end.
  LONGLONG Read(unsigned char* bytes, DWORD wanted) const {
    DWORD got = 0;
    return ReadFile(handle_, bytes, wanted, &got, nullptr) ? got : -1;
  }

 private:
  HANDLE handle_;
};

// Reads up to `limit` bytes from the start of the file; false on a read error.
bool ReadUpTo(const OpenFile& file, unsigned char* bytes, LONGLONG limit, LONGLONG& total) {
  total = 0;
  while (total < limit) {
    LONGLONG left = limit - total;
    LONGLONG got = file.Read(bytes + total, left < kReadChunk ? static_cast<DWORD>(left) : kReadChunk);
    if (got < 0) return false;
    if (got == 0) break;
    total += got;
  }
  return true;
}

// The keys of the caller's text, one base64 line each. Blank lines and minisign's comment
// lines are passed over, so a whole .pub file will do.
struct TrustedKeys {
  signing::PublicKey keys[64];
  int count = 0;
};

bool ReadTrustedKeys(const char* text, TrustedKeys& trusted) {
  if (text == nullptr) return false;
  SIZE_T length = 0;
  while (text[length] != '\0') ++length;
  std::string_view rest(text, length);
  while (!rest.empty()) {
    std::string_view line = signing::TakeLine(rest);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.starts_with(signing::kUntrustedCommentPrefix)) continue;
    if (trusted.count == static_cast<int>(sizeof trusted.keys / sizeof trusted.keys[0])) return false;
    if (!signing::ReadPublicKeyLine(line, trusted.keys[trusted.count])) return false;
    ++trusted.count;
  }
  return trusted.count > 0;
}

// listPath + ".minisig", in the caller's heap.
wchar_t* SignaturePath(const wchar_t* listPath) {
  static const wchar_t kSuffix[] = L".minisig";
  SIZE_T length = 0;
  while (listPath[length] != 0) ++length;
  auto* path = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, (length + sizeof kSuffix / sizeof(wchar_t)) *
                                                                      sizeof(wchar_t)));
  if (path == nullptr) return nullptr;
  for (SIZE_T i = 0; i < length; ++i) path[i] = listPath[i];
  for (SIZE_T i = 0; i < sizeof kSuffix / sizeof(wchar_t); ++i) path[length + i] = kSuffix[i];
  return path;
}

// Reads and parses the signature into `text` (which the parts point into).
int ReadSignature(const wchar_t* listPath, unsigned char* text, signing::SignatureParts& parts) {
  wchar_t* path = SignaturePath(listPath);
  if (path == nullptr) return VF_LIST_NO_SIGNATURE;
  OpenFile file(path);
  HeapFree(GetProcessHeap(), 0, path);
  if (!file.IsOpen()) return VF_LIST_NO_SIGNATURE;
  LONGLONG length = 0;
  // One byte past the bound tells a file at the bound from a larger one.
  if (!ReadUpTo(file, text, kMaxSignatureBytes + 1, length)) return VF_LIST_NO_SIGNATURE;
  if (length > kMaxSignatureBytes) return VF_LIST_BAD_SIGNATURE;
  std::string_view signatureText(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
  return signing::ReadSignatureText(signatureText, parts) ? VF_LIST_GOOD : VF_LIST_BAD_SIGNATURE;
}

// What the signature's algorithm signs: the list's BLAKE2b-512, read in pieces, for a
// prehashed signature; the list itself for a legacy one, kept in `legacyList`.
int ReadSignedMessage(const wchar_t* listPath, signing::SignatureAlgorithm algorithm,
                      unsigned char (&prehash)[signing::kBlake2bBytes], HeapBuffer& legacyList,
                      std::string_view& message) {
  OpenFile file(listPath);
  if (!file.IsOpen()) return VF_LIST_UNREADABLE;
  if (algorithm == signing::SignatureAlgorithm::Legacy) {
    LONGLONG length = file.Length();
    if (length < 0 || length > kMaxLegacyListBytes) return VF_LIST_UNREADABLE;
    LONGLONG got = 0;
    if (!legacyList.Allocate(static_cast<SIZE_T>(length) + 1) || !ReadUpTo(file, legacyList.get(), length, got)) {
      return VF_LIST_UNREADABLE;
    }
    message = std::string_view(reinterpret_cast<const char*>(legacyList.get()), static_cast<size_t>(got));
    return VF_LIST_GOOD;
  }
  HeapBuffer chunk(kReadChunk);
  if (chunk.get() == nullptr) return VF_LIST_UNREADABLE;
  signing::Blake2bState state;
  signing::Blake2bInit(state);
  for (;;) {
    LONGLONG got = file.Read(chunk.get(), kReadChunk);
    if (got < 0) return VF_LIST_UNREADABLE;
    if (got == 0) break;
    signing::Blake2bUpdate(state, chunk.get(), static_cast<size_t>(got));
  }
  signing::Blake2bFinal(state, prehash);
  message = std::string_view(reinterpret_cast<const char*>(prehash), sizeof prehash);
  return VF_LIST_GOOD;
}

int64_t SecondsSince1970() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<int64_t>((ticks - kUnixEpochIn100ns) / 10000000ULL);
}

int VerifyList(const wchar_t* listPath, const char* publicKeys, unsigned long long minVersion,
               unsigned long long* version) {
  TrustedKeys trusted;
  if (!ReadTrustedKeys(publicKeys, trusted)) return VF_LIST_BAD_KEYS;
  if (listPath == nullptr || listPath[0] == 0) return VF_LIST_UNREADABLE;

  HeapBuffer signatureText(kMaxSignatureBytes + 1);
  if (signatureText.get() == nullptr) return VF_LIST_NO_SIGNATURE;
  signing::SignatureParts parts;
  if (int read = ReadSignature(listPath, signatureText.get(), parts); read != VF_LIST_GOOD) return read;
  const signing::PublicKey* key = nullptr;
  for (int i = 0; i < trusted.count && key == nullptr; ++i) {
    if (trusted.keys[i].id == parts.keyId) key = &trusted.keys[i];
  }
  if (key == nullptr) return VF_LIST_UNKNOWN_KEY;

  unsigned char prehash[signing::kBlake2bBytes];
  HeapBuffer legacyList;
  std::string_view message;
  if (int read = ReadSignedMessage(listPath, parts.algorithm, prehash, legacyList, message); read != VF_LIST_GOOD) {
    return read;
  }
  HeapBuffer scratch(signing::GlobalMessageBytes(parts));
  if (scratch.get() == nullptr) return VF_LIST_UNREADABLE;
  switch (signing::CheckSignatureParts(message, parts, *key, scratch.get())) {
    case signing::SignatureCheck::Good: break;
    case signing::SignatureCheck::OtherKey: return VF_LIST_UNKNOWN_KEY;
    case signing::SignatureCheck::BadSignature: return VF_LIST_CHANGED;
    case signing::SignatureCheck::BadTrustedComment: return VF_LIST_COMMENT_CHANGED;
  }

  signing::ListTerms terms;
  if (!signing::ReadListTerms(parts.trustedComment, terms)) return VF_LIST_BAD_SIGNATURE;
  switch (signing::CheckListTerms(terms, SecondsSince1970(), minVersion)) {
    case signing::TermsCheck::Current: break;
    case signing::TermsCheck::Expired: return VF_LIST_EXPIRED;
    case signing::TermsCheck::BelowMinimum: return VF_LIST_OLD_VERSION;
  }
  if (version != nullptr) *version = terms.version;
  return VF_LIST_GOOD;
}

}  // namespace

extern "C" int WINAPI VF_VerifyList(const wchar_t* listPath, const char* publicKeys, unsigned long long minVersion,
                                    unsigned long long* version) {
  return VerifyList(listPath, publicKeys, minVersion, version);
}
