// VF_VerifyList of the x86_64 twin of VF.dll, called for real under Wine on the lists the
// Windows CLI and minisign signed (the i686 file meets the same table under qemu-i386).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/file_system.h"
#include "common/utf8.h"
#include "tests/companion/signed_list_cases.h"

namespace tarvelo {
namespace {

using VfVerifyList = int(WINAPI*)(const wchar_t* listPath, const char* publicKeys, unsigned long long minVersion,
                                  unsigned long long* version);

// Wider than 32 bits, so a write to either half of the variable would show.
constexpr unsigned long long kUntouched = 0x1234567890ull;

// A failed read is recorded but does not stop the test; the caller gets whatever is in the buffer.
std::string ReadFile(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
  return bytes;
}

TEST(CompanionVerifyListTest, EachSignedListGetsItsOwnCode) {
  HMODULE module = LoadLibraryW(Utf8ToWide(GetExecutableFolder() + TARVELO_VF_TWIN_FROM_TESTS).c_str());
  ASSERT_NE(module, nullptr) << "VF.dll twin not loaded";
  auto verifyList = reinterpret_cast<VfVerifyList>(reinterpret_cast<void*>(GetProcAddress(module, "VF_VerifyList")));
  ASSERT_NE(verifyList, nullptr);
  // Ordinal 3 must lead to the same function as the name, for callers that import by number.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(3))), reinterpret_cast<void*>(verifyList));

  const std::string folder = GetExecutableFolder() + "signed_lists\\";
  // Stops early with one clear message when the folder is absent, instead of failing in each case
  // of the table.
  ASSERT_FALSE(ReadFile(folder + "trusted.pub").empty()) << folder << " holds no signed lists";
  for (const testing::SignedListCase& c : testing::kSignedListCases) {
    std::string keys;
    // Unused key slots are null. The texts of the others are joined, so one call can be given
    // several public keys.
    for (const char* key : c.keys) {
      if (key != nullptr) keys += ReadFile(folder + key);
    }
    // The first key is used here without a check, so each case in the table needs one; the second
    // may be null.
    SCOPED_TRACE(std::string(c.list) + " trusting " + c.keys[0] + (c.keys[1] ? std::string(", ") + c.keys[1] : ""));
    unsigned long long version = kUntouched;
    EXPECT_EQ(verifyList(Utf8ToWide(folder + c.list).c_str(), keys.c_str(), c.minVersion, &version), c.code);
    // The version is written only for a good list. With any other code the caller's value must
    // stay.
    EXPECT_EQ(version, c.code == VF_LIST_GOOD ? c.version : kUntouched);
  }
}

}  // namespace
}  // namespace tarvelo
