// VF.dll: the feature digest of a file for updaters on client machines. Built without
// the C and C++ run-times, so a client needs nothing but the system's kernel32 and
// user32; every byte of memory comes from the process heap.
#include <windows.h>

#include "companion/library/file_reading_win.h"
#include "digest/block_size.h"
#include "digest/feature_digest_state.h"

namespace {

using tarvelo::BlockSize;
using tarvelo::library::OpenForReading;

// A block is read in pieces of this size, so even a 2047 MiB block costs no more memory.
constexpr DWORD kReadChunk = 64 * 1024;
constexpr SIZE_T kDigestLength = 32;

// The text handed out by the latest call of either export, released by the next one.
void* volatile g_lastResult = nullptr;

// The library's own copy of the caller's path (the empty text for a null pointer).
template <typename Char>
Char* CopyText(HANDLE heap, const Char* text) {
  static const Char kEmpty[1] = {0};
  if (text == nullptr) text = kEmpty;
  SIZE_T length = 0;
  while (text[length] != 0) ++length;
  Char* copy = static_cast<Char*>(HeapAlloc(heap, 0, (length + 1) * sizeof(Char)));
  if (copy == nullptr) return nullptr;
  for (SIZE_T i = 0; i <= length; ++i) copy[i] = text[i];
  return copy;
}

// Runs the caller's window procedures between blocks. A quit message belongs to the
// caller's own loop: it stays queued and ends the draining.
void DrainMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) return;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

LONGLONG CurrentLength(HANDLE file) {
  LARGE_INTEGER length;
  return GetFileSizeEx(file, &length) ? length.QuadPart : -1;
}

// Hashes the open file block by block into 32 upper-case digits; returns its length.
// A block that cannot be read (no buffer, a read error) counts as empty and ends the
// loop: the caller still gets 32 digits, but not those of the whole file, so the file
// never passes as unchanged. The tool, which has a row to mark instead, gives such a
// file the empty digest.
LONGLONG DigestOpenFile(HANDLE heap, HANDLE file, BlockSize blockSize, char* digestText) {
  unsigned char* chunk = static_cast<unsigned char*>(HeapAlloc(heap, 0, kReadChunk));
  tarvelo::FeatureDigestState state(blockSize);
  const LONGLONG blockBytes = blockSize.InBytes();
  LONGLONG position = 0;
  bool stop = false;
  while (!stop && position < CurrentLength(file)) {
    LONGLONG blockRead = 0;
    bool failed = chunk == nullptr;
    while (!failed && blockRead < blockBytes) {
      LONGLONG left = blockBytes - blockRead;
      DWORD wanted = left < kReadChunk ? static_cast<DWORD>(left) : kReadChunk;
      DWORD got = 0;
      if (!ReadFile(file, chunk, wanted, &got, nullptr)) {
        failed = true;
      } else if (got == 0) {
        break;  // the file ended early (it shrank while we read)
      } else {
        state.Update(chunk, got);
        blockRead += got;
      }
    }
    if (failed || blockRead == 0) {
      state.EndBlockAsEmpty();
      stop = true;
    } else {
      state.EndBlock();
    }
    position += blockRead;
    DrainMessages();
  }
  if (chunk != nullptr) HeapFree(heap, 0, chunk);
  state.Finish(digestText);
  digestText[kDigestLength] = '\0';
  LONGLONG length = CurrentLength(file);
  return length < 0 ? position : length;
}

// One call of either export. The digest goes to the single result slot, whose previous
// text is released; fileSize is written only when the file opened. Block sizes of 0 and
// below mean 1 MiB; above 2047 MiB they are taken as 2047 MiB, the largest block whose
// length still fits the signed 32-bit range.
template <typename Char>
const char* DigestIntoSlot(const Char* callerPath, int dwBlockSize, LONGLONG* fileSize) {
  static char emptyFallback[1] = {'\0'};
  HANDLE heap = GetProcessHeap();
  int blockSizeMiB = dwBlockSize <= 0 ? 1 : dwBlockSize;
  if (blockSizeMiB > BlockSize::kMaxMebibytes) blockSizeMiB = BlockSize::kMaxMebibytes;

  Char* path = CopyText(heap, callerPath);
  char* result = static_cast<char*>(HeapAlloc(heap, 0, kDigestLength + 1));
  if (result != nullptr) {
    result[0] = '\0';
    HANDLE file = path != nullptr && path[0] != 0 ? OpenForReading(path) : INVALID_HANDLE_VALUE;
    if (file != INVALID_HANDLE_VALUE) {
      *fileSize = DigestOpenFile(heap, file, *BlockSize::FromMebibytes(blockSizeMiB), result);
      CloseHandle(file);
    }
  }
  if (path != nullptr) HeapFree(heap, 0, path);

  // Swapped atomically, so two threads calling at once never release the same text twice.
  void* previous = InterlockedExchangePointer(const_cast<void**>(&g_lastResult), result);
  if (previous != nullptr) HeapFree(heap, 0, previous);
  return result != nullptr ? result : emptyFallback;
}

}  // namespace

// The size is a DWORD to the caller: exact below 4 GiB, 0xFFFFFFFF from 4 GiB on, which
// no smaller file can be mistaken for. VF_GetFileMD5Ex reports every size exactly.
extern "C" const char* WINAPI VF_GetFileMD5(const char* lpFilePath, int dwBlockSize,
                                            int* out_dwFileSize) {
  LONGLONG fileSize = -1;
  const char* result = DigestIntoSlot(lpFilePath, dwBlockSize, &fileSize);
  if (fileSize >= 0 && out_dwFileSize != nullptr) {
    DWORD size = fileSize > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<DWORD>(fileSize);
    *out_dwFileSize = static_cast<int>(size);
  }
  return result;
}

// Any name (UTF-16) and any size; the same digest, result slot and message draining.
extern "C" const char* WINAPI VF_GetFileMD5Ex(const wchar_t* path, int blockSizeMiB,
                                              unsigned long long* size) {
  LONGLONG fileSize = -1;
  const char* result = DigestIntoSlot(path, blockSizeMiB, &fileSize);
  if (fileSize >= 0 && size != nullptr) *size = static_cast<unsigned long long>(fileSize);
  return result;
}

// The library has no start-up work: loading and unloading it do nothing.
extern "C" BOOL WINAPI DllMainCRTStartup(HINSTANCE, DWORD, LPVOID) { return TRUE; }
