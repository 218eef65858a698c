// Calls the 64-bit VF.dll for real, as `tarvelo-cli export-dll --x64` writes it (the i686
// file runs under qemu-i386 in the pe32 suite).
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "common/file_system.h"
#include "common/utf8.h"
#include "tests/feature_digest_cases.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using VfGetFileMd5 = const char*(WINAPI*)(const char* lpFilePath, int dwBlockSize,
                                          int* out_dwFileSize);
using VfGetFileMd5Ex = const char*(WINAPI*)(const wchar_t* path, int blockSizeMiB,
                                            unsigned long long* size);

// Starting value of the size argument, so a call that leaves the caller's variable alone can be
// told from one that stores 0.
constexpr int kUntouched = 12345;
constexpr char kAbcDigest[] = "EC0405C5AEF93E771CD80E0DB180B88B";
// The digest depends on how the file is split: this one is for two 1 MiB blocks, and the same
// bytes taken as one block give the next constant.
constexpr char kTwoMiBOfADigest[] = "0CA708F81B0461462011B9D39E1D4837";
// The same file as one 2 MiB block (computed with Python's hashlib).
constexpr char kTwoMiBOfAOneBlockDigest[] = "E203A0B2EC60ABFA3EE06171FC18E64E";
constexpr uint64_t kMiB = 1048576;

// Sum of the process heap's busy blocks.
SIZE_T HeapBytesInUse() {
  // The lock keeps other threads from allocating or freeing between two HeapWalk steps. The walk
  // starts at the first block only because the entry is zeroed, and the loop ends when HeapWalk
  // returns FALSE.
  HANDLE heap = GetProcessHeap();
  SIZE_T total = 0;
  PROCESS_HEAP_ENTRY entry{};
  HeapLock(heap);
  while (HeapWalk(heap, &entry)) {
    if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
  }
  HeapUnlock(heap);
  return total;
}

// The library is loaded once for the suite and stays loaded, so its one result slot carries over
// from test to test; the temporary folder is new for each test.
class CompanionLibraryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::wstring path = Utf8ToWide(GetExecutableFolder() + TARVELO_VF_TWIN_FROM_TESTS);
    module_ = LoadLibraryW(path.c_str());
    // After a failed load both pointers stay null, and SetUp then fails each test instead of
    // letting it call through a null pointer.
    if (module_ != nullptr) {
      // The step through void* avoids a compiler warning about casting between unrelated function
      // pointer types.
      getFileMd5_ = reinterpret_cast<VfGetFileMd5>(
          reinterpret_cast<void*>(GetProcAddress(module_, "VF_GetFileMD5")));
      getFileMd5Ex_ = reinterpret_cast<VfGetFileMd5Ex>(
          reinterpret_cast<void*>(GetProcAddress(module_, "VF_GetFileMD5Ex")));
    }
  }

  void SetUp() override {
    ASSERT_NE(getFileMd5_, nullptr) << "VF.dll twin not loaded";
    ASSERT_NE(getFileMd5Ex_, nullptr) << "VF.dll twin has no VF_GetFileMD5Ex";
  }

  // A copy of the result, which belongs to the library until the next call.
  static std::string Digest(const char* path, int blockSize, int* size) {
    // A null result is recorded as a failure and returned as "<null>", because building a
    // std::string from a null pointer is undefined.
    const char* result = getFileMd5_(path, blockSize, size);
    EXPECT_NE(result, nullptr);
    return result != nullptr ? std::string(result) : std::string("<null>");
  }
  // Takes a std::wstring and so cannot pass a null path; the null case calls getFileMd5Ex_
  // directly.
  static std::string DigestEx(const std::wstring& path, int blockSize, unsigned long long* size) {
    const char* result = getFileMd5Ex_(path.c_str(), blockSize, size);
    EXPECT_NE(result, nullptr);
    return result != nullptr ? std::string(result) : std::string("<null>");
  }

  static inline HMODULE module_ = nullptr;
  static inline VfGetFileMd5 getFileMd5_ = nullptr;
  static inline VfGetFileMd5Ex getFileMd5Ex_ = nullptr;
  testing::TempFolder temp_;
};

// The other tests call the twin, so their results hold for the built library only while both files
// have the same bytes.
TEST_F(CompanionLibraryTest, TheLoadedFileIsTheBuiltX64LibraryByteForByte) {
  std::string loaded = testing::ReadBytes(GetExecutableFolder() + TARVELO_VF_TWIN_FROM_TESTS);
  std::string built = testing::ReadBytes(GetExecutableFolder() + TARVELO_VF_X64_DLL_FROM_TESTS);
  // Two empty reads would compare equal, so the built file must first have a plausible size.
  ASSERT_GT(built.size(), 1024u);
  EXPECT_TRUE(loaded == built) << "loaded " << loaded.size() << " bytes, built " << built.size() << " bytes";
  wchar_t name[MAX_PATH] = {};
  // Asks which file the module really came from; equivalent() compares the files themselves, so a
  // different spelling of the same path still passes.
  ASSERT_GT(GetModuleFileNameW(module_, name, MAX_PATH), 0u);
  EXPECT_TRUE(std::filesystem::equivalent(name, Utf8ToWide(GetExecutableFolder() + TARVELO_VF_TWIN_FROM_TESTS)))
      << WideToUtf8(name);
}

TEST_F(CompanionLibraryTest, WorkedDigestsAndSizes) {
  struct Case {
    const char* name;
    char byte;
    uint64_t count;
    const char* digest;
  };
  // The sizes sit on the edges of a 1 MiB block: no bytes at all, exactly one block, one block and
  // a single byte in a second, and two whole blocks.
  const Case cases[] = {
      {"empty", 'x', 0, "D41D8CD98F00B204E9800998ECF8427E"},
      {"one_mib_zeros", '\0', kMiB, "1842CF9A432190ED1701E739CEF5E069"},
      {"one_mib_and_one_zeros", '\0', kMiB + 1, "58ECA3CCC6CBEC8A1F3404EEDB248686"},
      {"two_mib_a", 'a', 2 * kMiB, kTwoMiBOfADigest},
  };
  for (const Case& c : cases) {
    std::string path = temp_.WriteRepeated(c.name, c.byte, c.count);
    // Set again for each file, so a size left by the previous case cannot pass for this one.
    int size = kUntouched;
    EXPECT_EQ(Digest(path.c_str(), 1, &size), c.digest) << c.name;
    EXPECT_EQ(size, static_cast<int>(c.count)) << c.name;
  }
  std::string abc = temp_.Write("abc", "abc");
  int size = kUntouched;
  EXPECT_EQ(Digest(abc.c_str(), 1, &size), kAbcDigest);
  EXPECT_EQ(size, 3);
}

TEST_F(CompanionLibraryTest, TheSharedDigestCasesAtEachBlockSize) {
  using testing::kFeatureDigestCaseBlocks;
  for (const testing::FeatureDigestCase& c : testing::kFeatureDigestCases) {
    const std::string path = temp_.Write(c.name, testing::FeatureDigestCaseBytes(c));
    // The digests of a case run parallel to the block sizes: digests[b] belongs to
    // kFeatureDigestCaseBlocks[b]. Both exports must give the same text for the same file and
    // block size.
    for (size_t b = 0; b < std::size(kFeatureDigestCaseBlocks); ++b) {
      SCOPED_TRACE(std::string(c.name) + " block " + std::to_string(kFeatureDigestCaseBlocks[b]));
      int size = kUntouched;
      EXPECT_EQ(Digest(path.c_str(), kFeatureDigestCaseBlocks[b], &size), c.digests[b]);
      EXPECT_EQ(size, static_cast<int>(c.length));
      unsigned long long size64 = 0;
      EXPECT_EQ(DigestEx(Utf8ToWide(path), kFeatureDigestCaseBlocks[b], &size64), c.digests[b]);
      EXPECT_EQ(size64, c.length);
    }
  }
}

TEST_F(CompanionLibraryTest, BlockSizes) {
  std::string twoMiB = temp_.WriteRepeated("two_mib_a", 'a', 2 * kMiB);
  std::string abc = temp_.Write("abc", "abc");
  int size = 0;
  // Zero and negative sizes count as 1 MiB, so the 2 MiB file is digested as two blocks in all
  // three calls.
  for (int block : {0, 1, -5}) {
    EXPECT_EQ(Digest(twoMiB.c_str(), block, &size), kTwoMiBOfADigest) << block;
  }
  // One 2 MiB block, also for sizes past 2047 MiB (taken as 2047 MiB).
  for (int block : {2, 2047, 5000}) {
    EXPECT_EQ(Digest(twoMiB.c_str(), block, &size), kTwoMiBOfAOneBlockDigest) << block;
  }
  EXPECT_EQ(size, static_cast<int>(2 * kMiB));

  // Three bytes fit into one block of any of these sizes, so the digest does not change with the
  // block size.
  for (int block : {1, 2, 2047}) {
    EXPECT_EQ(Digest(abc.c_str(), block, &size), kAbcDigest) << block;
  }
}

TEST_F(CompanionLibraryTest, TheWideExportOpensNamesOutsideGbk) {
  // The name goes to the export as UTF-16, with no code page in between; the emoji takes a
  // surrogate pair.
  for (const char* name : {"게임데이터.pak", "🎮 세이브.dat", "资源 界面.pak"}) {
    std::string path = temp_.Write(name, "abc");
    unsigned long long size = 99;
    EXPECT_EQ(DigestEx(Utf8ToWide(path), 1, &size), kAbcDigest) << name;
    EXPECT_EQ(size, 3u) << name;
  }
  // Neither of the two failing calls below may write the size, so 99 must still be there after
  // both.
  unsigned long long size = 99;
  EXPECT_EQ(DigestEx(Utf8ToWide(temp_.Path("missing.bin")), 1, &size), "");
  // Comparing with a std::string compares the text, where two plain char pointers would be
  // compared by address.
  EXPECT_EQ(getFileMd5Ex_(nullptr, 1, &size), std::string());
  EXPECT_EQ(size, 99u);
}

// A file of zeros that takes no disk.
bool MakeSparseFile(const std::wstring& path, uint64_t length) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  // The file is marked sparse before it is extended, so that the range up to the new end needs no
  // disk space.
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(length);
  // Moving the pointer and setting the end there gives the file its length without writing a byte.
  // The handle is closed on success and failure alike, since it shares nothing and the library
  // could not open the file while it is held.
  const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  return sized;
}

// Sparse files read as zeros. VF_GetFileMD5's size is a DWORD: exact below 4 GiB,
// 0xFFFFFFFF from 4 GiB on; VF_GetFileMD5Ex reports every size exactly.
TEST_F(CompanionLibraryTest, LargeSparseFilesReportTheirSizes) {
  struct Case {
    const char* name;
    uint64_t length;
    const char* digest;  // computed with Python's hashlib
    DWORD dwordSize;
  };
  // 3 GiB is 3221225472 bytes, 0xC0000000: it fits a DWORD but is negative as an int, hence the
  // cast in the check below. 5 GiB is 0x140000000, whose low 32 bits alone would read as 1 GiB;
  // the export gives 0xFFFFFFFF instead.
  const Case cases[] = {
      {"three_gib", 3 * 1024 * kMiB, "816FFA188D2C605F36D27C15671A4AF3", 0xC0000000u},
      {"five_gib", 5 * 1024 * kMiB, "AEFF93F50C13F4EDBBBE1FB56C03741B", 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    std::wstring path = Utf8ToWide(temp_.Path(c.name));
    ASSERT_TRUE(MakeSparseFile(path, c.length)) << c.name;
    int size = kUntouched;
    EXPECT_EQ(Digest(WideToUtf8(path).c_str(), 1, &size), c.digest) << c.name;
    EXPECT_EQ(static_cast<DWORD>(size), c.dwordSize) << c.name;
    unsigned long long size64 = 0;
    EXPECT_EQ(DigestEx(path, 1, &size64), c.digest) << c.name;
    EXPECT_EQ(size64, c.length) << c.name;
    // Removed inside the loop, so the two large files never exist side by side.
    DeleteFileW(path.c_str());
  }
}

// Past every 32-bit size: one-MiB blocks through the plain export, the largest block
// (two whole and one of 2 MiB and a byte) through the wide one.
TEST_F(CompanionLibraryTest, TheLargeSparseDigestCaseAtOneMiBAndTheLargestBlock) {
  const testing::FeatureDigestCase& c = testing::kLargeSparseCase;
  const std::wstring path = Utf8ToWide(temp_.Path(c.name));
  ASSERT_TRUE(MakeSparseFile(path, c.length));
  // Two blocks of 2047 MiB and one of 2 MiB and a byte make 4294967297 bytes. Cut to 32 bits that
  // would be a size of 1, so the plain export must report 0xFFFFFFFF and only the wide one the
  // true length.
  int size = kUntouched;
  EXPECT_EQ(Digest(WideToUtf8(path).c_str(), 1, &size), c.digests[0]);
  EXPECT_EQ(static_cast<DWORD>(size), 0xFFFFFFFFu);
  unsigned long long size64 = 0;
  EXPECT_EQ(DigestEx(path, 2047, &size64), c.digests[2]);
  EXPECT_EQ(size64, c.length);
  DeleteFileW(path.c_str());
}

TEST_F(CompanionLibraryTest, UnopenablePathsGiveAnEmptyTextAndKeepTheSize) {
  std::string missing = temp_.Path("missing.bin");
  std::string folder = temp_.MakeFolder("folder");
  // The first two entries point into the strings above, which must outlive the array. The folder
  // exists but cannot be read as a file, so it counts as unopenable like the missing name.
  const char* paths[] = {missing.c_str(), folder.c_str(), "", nullptr};
  for (const char* path : paths) {
    int size = kUntouched;
    EXPECT_EQ(Digest(path, 1, &size), "") << (path ? path : "(null)");
    EXPECT_EQ(size, kUntouched) << (path ? path : "(null)");
  }
}

TEST_F(CompanionLibraryTest, NullSizePointerIsSkipped) {
  std::string abc = temp_.Write("abc", "abc");
  EXPECT_EQ(Digest(abc.c_str(), 1, nullptr), kAbcDigest);
}

TEST_F(CompanionLibraryTest, EachCallTakesTheSlotOfThePreviousResult) {
  std::string abc = temp_.Write("abc", "abc");
  int size = 0;
  // Uses the raw export instead of Digest, because the test needs the addresses of the results and
  // not copies of their text.
  const char* first = getFileMd5_(abc.c_str(), 1, &size);
  EXPECT_STREQ(first, kAbcDigest);
  // The first text is released by this call and must not be read any more.
  const char* second = getFileMd5_(abc.c_str(), 1, &size);
  // Compares the two addresses only and does not read the first text.
  EXPECT_NE(second, first);
  EXPECT_STREQ(second, kAbcDigest);
}

TEST_F(CompanionLibraryTest, TenThousandCallsDoNotGrowTheHeap) {
  std::string abc = temp_.Write("abc", "abc");
  std::string missing = temp_.Path("missing.bin");
  int size = 0;
  // One call before the measurement, so that the result slot is filled and first-use allocations
  // are already counted in the starting figure.
  getFileMd5_(abc.c_str(), 1, &size);
  SIZE_T before = HeapBytesInUse();
  // Even rounds take the missing file and odd ones abc. The last round, 9999, is odd, so the slot
  // holds a digest at the end just as it did at the first measurement.
  for (int i = 0; i < 10000; ++i) {
    getFileMd5_(i % 2 ? abc.c_str() : missing.c_str(), 1, &size);
  }
  SIZE_T after = HeapBytesInUse();
  // A leak of the result or the path copy alone would be over 300,000 bytes.
  EXPECT_LT(after, before + 65536) << before << " -> " << after;
}

TEST_F(CompanionLibraryTest, ThreadsCallingAtOnceLeaveTheHeapSound) {
  std::string abc = temp_.Write("abc", "abc");
  // The returned pointers are ignored on purpose: a call on the other thread may already have
  // released the text.
  auto calls = [&] {
    int size = 0;
    for (int i = 0; i < 2000; ++i) getFileMd5_(abc.c_str(), 1, &size);
  };
  std::thread one(calls), two(calls);
  one.join();
  two.join();
  // With a null block the whole heap is checked, after both threads have ended.
  EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
  EXPECT_EQ(Digest(abc.c_str(), 1, nullptr), kAbcDigest);
}

// Messages from WM_APP up are left to applications, so no system message is counted by mistake.
constexpr UINT kCountedMessage = WM_APP + 17;
// Global because a window procedure has no access to the fixture. It runs on the thread that
// created the window, which is the test's own, so the counter needs no lock.
int g_countedMessages = 0;

LRESULT CALLBACK CountingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCountedMessage) {
    ++g_countedMessages;
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Adds a window whose messages land in the queue of the thread that calls the library, so a test
// can see what a call dispatches and what it leaves queued.
class CompanionLibraryMessagesTest : public CompanionLibraryTest {
 protected:
  void SetUp() override {
    CompanionLibraryTest::SetUp();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CountingWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TarveloVfMessageCounter";
    // The class stays registered for the life of the process, so from the second test on this call
    // fails and the window uses the earlier registration.
    RegisterClassW(&windowClass);  // fails harmlessly when already registered
    // A message-only window is never shown and gets no broadcasts.
    window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                              nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    g_countedMessages = 0;
    abc_ = temp_.Write("abc", "abc");
  }

  void TearDown() override {
    MSG msg;
    // Empties the queue without dispatching. This also takes out a WM_QUIT a test has left, which
    // would otherwise stop the draining in the next test.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    if (window_ != nullptr) DestroyWindow(window_);
  }

  HWND window_ = nullptr;
  std::string abc_;
};

TEST_F(CompanionLibraryMessagesTest, PostedMessagesAreDispatchedDuringTheCall) {
  // Nothing in the test itself pumps messages, so the count of 1 can only come from the library
  // call.
  ASSERT_TRUE(PostMessageW(window_, kCountedMessage, 0, 0));
  EXPECT_EQ(Digest(abc_.c_str(), 1, nullptr), kAbcDigest);
  EXPECT_EQ(g_countedMessages, 1);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, window_, kCountedMessage, kCountedMessage, PM_NOREMOVE));
}

TEST_F(CompanionLibraryMessagesTest, AQuitMessageStaysQueuedAndEndsTheDraining) {
  // PostThreadMessageW puts WM_QUIT into the queue in posting order, ahead of the counted message.
  // PostQuitMessage would only set a flag that is reported once the posted messages are gone, and
  // the order under test would be lost.
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, 7, 0));
  ASSERT_TRUE(PostMessageW(window_, kCountedMessage, 0, 0));
  EXPECT_EQ(Digest(abc_.c_str(), 1, nullptr), kAbcDigest);
  EXPECT_EQ(g_countedMessages, 0);
  MSG msg;
  // Both messages must still be there in the order they were posted, the quit with its exit code
  // 7.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, kCountedMessage);
}

}  // namespace
}  // namespace tarvelo
