// The x86_64 twin of VF.dll given what a careless or hostile caller passes: every bad
// path with and without a size pointer, many times over, and a file another handle
// holds without sharing. The library must answer each with an empty text, keep the
// caller's size and hold no memory afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/utf8.h"
#include "tests/test_files.h"

namespace tarvelo {
namespace {

using VfGetFileMd5 = const char*(WINAPI*)(const char* lpFilePath, int dwBlockSize, int* out_dwFileSize);

constexpr int kUntouched = -777;

SIZE_T HeapBytesInUse() {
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

class CompanionHostileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::wstring path = Utf8ToWide(GetExecutableFolder() + TARVELO_VF_TWIN_FROM_TESTS);
    module_ = LoadLibraryW(path.c_str());
    if (module_ != nullptr) {
      getFileMd5_ = reinterpret_cast<VfGetFileMd5>(reinterpret_cast<void*>(GetProcAddress(module_, "VF_GetFileMD5")));
    }
  }

  void SetUp() override {
    ASSERT_NE(getFileMd5_, nullptr) << "VF.dll twin not loaded";
    missing_ = temp_.Path("missing.bin");
    folder_ = temp_.MakeFolder("folder");
    longMissing_ = temp_.Path(std::string(5000, 'x'));
  }

  // The bad paths, null among them.
  std::vector<const char*> BadPaths() const {
    return {nullptr, "", missing_.c_str(), folder_.c_str(), longMissing_.c_str(), "\\\\?\\", "*?<>|"};
  }

  static inline HMODULE module_ = nullptr;
  static inline VfGetFileMd5 getFileMd5_ = nullptr;
  testing::TempFolder temp_;
  std::string missing_, folder_, longMissing_;
};

TEST_F(CompanionHostileTest, BadPathsGiveAnEmptyTextWithOrWithoutASizePointer) {
  for (const char* path : BadPaths()) {
    const std::string label = path == nullptr ? "(null)" : std::string(path).substr(0, 40);
    for (int block : {-1, 0, 1, 2047, 0x7FFFFFFF}) {
      int size = kUntouched;
      const char* result = getFileMd5_(path, block, &size);
      ASSERT_NE(result, nullptr) << label;
      EXPECT_STREQ(result, "") << label;
      EXPECT_EQ(size, kUntouched) << label;
      result = getFileMd5_(path, block, nullptr);
      ASSERT_NE(result, nullptr) << label;
      EXPECT_STREQ(result, "") << label;
    }
  }
}

TEST_F(CompanionHostileTest, TenThousandBadCallsInARowLeaveTheHeapAsItWas) {
  const std::vector<const char*> paths = BadPaths();
  std::string abc = temp_.Write("abc", "abc");
  getFileMd5_(abc.c_str(), 1, nullptr);  // the one result slot is in use before and after
  const SIZE_T before = HeapBytesInUse();
  int size = kUntouched;
  for (int i = 0; i < 10000; ++i) {
    const char* result = getFileMd5_(paths[static_cast<size_t>(i) % paths.size()], i % 3 - 1, i % 2 ? &size : nullptr);
    ASSERT_NE(result, nullptr) << i;
  }
  EXPECT_EQ(size, kUntouched);
  EXPECT_STREQ(getFileMd5_(abc.c_str(), 1, nullptr), "EC0405C5AEF93E771CD80E0DB180B88B");
  const SIZE_T after = HeapBytesInUse();
  // 10,000 leaked path copies or results would be well over 300,000 bytes.
  EXPECT_LT(after, before + 4096) << before << " -> " << after;
  EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
}

TEST_F(CompanionHostileTest, AFileHeldWithoutSharingIsUnopenable) {
  std::string path = temp_.Write("locked.bin", "abc");
  HANDLE holder = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  int size = kUntouched;
  EXPECT_STREQ(getFileMd5_(path.c_str(), 1, &size), "");
  EXPECT_EQ(size, kUntouched);
  CloseHandle(holder);
  EXPECT_STREQ(getFileMd5_(path.c_str(), 1, &size), "EC0405C5AEF93E771CD80E0DB180B88B");
  EXPECT_EQ(size, 3);
}

}  // namespace
}  // namespace tarvelo
