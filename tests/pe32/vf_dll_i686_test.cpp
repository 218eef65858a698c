// The i686 VF.dll as shipped, run instruction by instruction under qemu-i386 through the
// PE32 loader. Usage: vf_dll_i686_tests VF.dll... [gtest flags]; every test runs on every
// file given. Expected digests are computed elsewhere (Python's hashlib).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/companion/signed_list_cases.h"
#include "tests/feature_digest_cases.h"
#include "tests/pe32/pe32_loader.h"

namespace {

// Neither value is the size of a file used here, so finding one after a call shows that the size
// was not written. The 64-bit one has bits set above the low 32, so a write of just one half shows
// up too.
constexpr int32_t kUntouched = 12345;
constexpr uint64_t kUntouched64 = 0x1234567890ull;
constexpr uint64_t kMiB = 1048576;
constexpr uint64_t kGiB = 1024 * kMiB;
constexpr char kEmptyDigest[] = "D41D8CD98F00B204E9800998ECF8427E";
constexpr char kAbcDigest[] = "EC0405C5AEF93E771CD80E0DB180B88B";
constexpr uint32_t kGenericRead = 0x80000000;
constexpr uint32_t kShareReadWrite = 0x3;
constexpr uint32_t kOpenExisting = 3;
constexpr uint32_t kWmQuit = 0x12;
constexpr uint32_t kWmApp = 0x8000;

// Filled by main from the command line. The suite's parameters are taken from it, so it must not
// change once GoogleTest is initialised.
std::vector<std::string> g_libraries;

// Compiles only where pointers are 32 bits wide, which is what lets the test's own buffers be
// passed directly to the library. A null pointer becomes 0.
uint32_t Address(const void* pointer) { return reinterpret_cast<uint32_t>(pointer); }

// The same bytes as the generator the expected digests were computed with: xorshift32,
// each state written little-endian.
std::string PseudoRandomBytes(size_t count) {
  std::string bytes;
  // Any nonzero seed would run, but the digests of the "random" case hold for this one alone. A
  // zero state would stay zero for ever.
  uint32_t x = 2463534242u;
  while (bytes.size() < count) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Takes the low byte first and stops in the middle of a word when count is reached. For 3 MiB
    // + 12345 bytes the last state gives a single byte, since 12345 is 4 * 3086 + 1.
    for (int shift = 0; shift < 32 && bytes.size() < count; shift += 8) bytes += static_cast<char>(x >> shift);
  }
  return bytes;
}

// A fresh folder for each test object, deleted with its contents when the object goes. Tests may
// create entries in it themselves through Path.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = std::filesystem::temp_directory_path() / "vf_dll_i686_XXXXXX";
    // mkdtemp replaces the X's inside pattern itself, so after success pattern holds the real
    // folder name.
    path_ = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  // Replaces a file of the same name and returns its full path. The checks are EXPECT and not
  // ASSERT because a fatal assertion needs a function that returns void.
  std::string Write(const std::string& name, const std::string& bytes) const {
    int fd = open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0) << Path(name);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    return Path(name);
  }
  // A file of the given length without a byte stored: it reads as zeros.
  std::string Sparse(const std::string& name, uint64_t length) const {
    int fd = open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Extending a file with ftruncate leaves a hole, so gigabytes take almost no disk space. The
    // length needs a 64-bit off_t: cut to 32 bits, 5 GiB would become 1 GiB and the size checks
    // would fail.
    EXPECT_EQ(ftruncate(fd, static_cast<off_t>(length)), 0) << Path(name);
    close(fd);
    return Path(name);
  }
  // The folder's name is ASCII, so widening its bytes gives its UTF-16 form.
  std::u16string Wide(const std::u16string& name) const {
    return std::u16string(path_.begin(), path_.end()) + u"/" + name;
  }

 private:
  std::string path_;
};

// The outcome of one load. An empty error means success, and library is to be used only then.
struct Loaded {
  pe32::Library library;
  std::string error;
};

// Each file is loaded once per process, as Windows would.
Loaded& LoadOnce(const std::string& path) {
  // Lives until the process ends. Map entries don't move when others are added, so the library_
  // pointer a fixture takes from here stays valid.
  static std::map<std::string, Loaded> loaded;
  auto [it, isNew] = loaded.try_emplace(path);
  // A failed load is remembered as well: later tests on that file report the same error without
  // loading it again.
  if (isNew && !pe32::Load(path, &it->second.library, &it->second.error)) {
    // Keeps the rule that an empty error means success, even if the loader gave no reason.
    if (it->second.error.empty()) it->second.error = "load failed";
  }
  return it->second;
}

class ShippedLibrary : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    Loaded& loaded = LoadOnce(GetParam());
    ASSERT_EQ(loaded.error, "") << GetParam();
    library_ = &loaded.library;
    plain_ = pe32::FindExport(*library_, "VF_GetFileMD5");
    wide_ = pe32::FindExport(*library_, "VF_GetFileMD5Ex");
    verify_ = pe32::FindExport(*library_, "VF_VerifyList");
    ASSERT_NE(plain_, 0u);
    ASSERT_NE(wide_, 0u);
    ASSERT_NE(verify_, 0u);
    pe32::System& system = pe32::TheSystem();
    system.faults.clear();
    system.queue.clear();
    system.dispatched.clear();
    system.translated = 0;
    system.postedAfterRead.reset();
    system.reads.clear();
    system.failReadsFrom.reset();
    firstSerial_ = system.allocations;
    blocksBefore_ = system.liveBlocks.size();
  }

  void TearDown() override {
    const pe32::System& system = pe32::TheSystem();
    for (const std::string& fault : system.faults) ADD_FAILURE() << fault;
    EXPECT_TRUE(system.openFiles.empty()) << system.openFiles.size() << " files left open";
    std::set<uint32_t> held = HeldSinceSetUp();
    // The one block that may remain is the text returned last. A test that fetched no text has
    // lastText_ at 0, which matches no block, so it must leave nothing behind.
    EXPECT_TRUE(held.empty() || held == std::set<uint32_t>{lastText_}) << held.size() << " blocks held";
  }

  // Blocks allocated during the test and still live. Another library loaded in this
  // process holds its own last text from earlier tests.
  std::set<uint32_t> HeldSinceSetUp() const {
    std::set<uint32_t> held;
    for (auto [block, serial] : pe32::TheSystem().liveBlocks) {
      // Compares serials and not addresses, because the heap may give a freed block's address to a
      // new one.
      if (serial >= firstSerial_) held.insert(block);
    }
    return held;
  }

  // Calls an export the way a client does and copies its text, which the library owns.
  std::string Call(uint32_t function, uint32_t path, int32_t blockSize, uint32_t size) {
    // Starts at a wrong value, so a drift that was never filled in can't pass for 0.
    int32_t drift = -1;
    uint32_t text = pe32::CallStdcall3(function, path, static_cast<uint32_t>(blockSize), size, &drift);
    EXPECT_EQ(drift, 0) << "the stack pointer moved by " << drift << " bytes across the call";
    EXPECT_NE(text, 0u);
    lastText_ = text;
    // The copy is taken at once because the next digest call frees the text. "<null>" keeps a null
    // pointer apart from the empty text, which is the proper answer for an unreadable file.
    return text != 0 ? std::string(reinterpret_cast<const char*>(text)) : "<null>";
  }
  std::string Plain(const char* path, int32_t blockSize, int32_t* size) {
    return Call(plain_, Address(path), blockSize, Address(size));
  }
  std::string Wide(const char16_t* path, int32_t blockSize, uint64_t* size) {
    return Call(wide_, Address(path), blockSize, Address(size));
  }

  // VF_VerifyList(listPath, publicKeys, minVersion, version): the 64-bit minimum goes on
  // the stack as two halves, low first, so the function removes 20 bytes.
  int VerifyList(const std::u16string& path, const std::string& keys, uint64_t minVersion, uint64_t* version) {
    int32_t drift = -1;
    // A minimum of (1 << 32) + 5 goes as 5, then 1. Path and keys are references to the caller's
    // strings, so their buffers outlive the call.
    uint32_t code = pe32::CallStdcall(verify_,
                                      {Address(path.c_str()), Address(keys.c_str()), static_cast<uint32_t>(minVersion),
                                       static_cast<uint32_t>(minVersion >> 32), Address(version)},
                                      &drift);
    EXPECT_EQ(drift, 0) << "the stack pointer moved by " << drift << " bytes across the call";
    return static_cast<int>(code);
  }

  pe32::Library* library_ = nullptr;
  uint32_t plain_ = 0, wide_ = 0, verify_ = 0, lastText_ = 0;
  uint64_t firstSerial_ = 0;
  size_t blocksBefore_ = 0;
  TempFolder temp_;
};

TEST_P(ShippedLibrary, ExportsEachFunctionByNameAndOrdinal) {
  EXPECT_EQ(library_->exportName, "VF.dll");
  EXPECT_EQ(library_->exportCount, 3u);
  EXPECT_EQ(pe32::FindExport(*library_, uint16_t{1}), plain_);
  EXPECT_EQ(pe32::FindExport(*library_, uint16_t{2}), wide_);
  EXPECT_EQ(pe32::FindExport(*library_, uint16_t{3}), verify_);
  EXPECT_EQ(pe32::FindExport(*library_, uint16_t{4}), 0u);
  EXPECT_EQ(pe32::FindExport(*library_, "VF_GetFileMD5W"), 0u);
  // Without them it could run only at its preferred base, which a process may not have free.
  EXPECT_GT(library_->relocations, 0u);
}

// The block size counts in MiB, and the expected digest depends on it once a file is longer than
// one block: at one MiB and one byte, size 2 gives another digest than size 1. Sizes 0 and -5 must
// act as 1.
TEST_P(ShippedLibrary, WorkedDigestsAndSizesAtEachBlockSize) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* digests[4];  // block sizes 1, 2, 0, -5
  };
  // The lengths sit around the block edges: nothing, less than a block, exactly one, one byte
  // more, two full blocks, and three with a tail of 12345 bytes.
  const Case cases[] = {
      {"empty", "", {kEmptyDigest, kEmptyDigest, kEmptyDigest, kEmptyDigest}},
      {"abc", "abc", {kAbcDigest, kAbcDigest, kAbcDigest, kAbcDigest}},
      {"one_mib_zeros",
       std::string(kMiB, '\0'),
       {"1842CF9A432190ED1701E739CEF5E069", "1842CF9A432190ED1701E739CEF5E069", "1842CF9A432190ED1701E739CEF5E069",
        "1842CF9A432190ED1701E739CEF5E069"}},
      {"one_mib_and_one_zeros",
       std::string(kMiB + 1, '\0'),
       {"58ECA3CCC6CBEC8A1F3404EEDB248686", "D19A01B372B5CCA07B98CB422957FE60", "58ECA3CCC6CBEC8A1F3404EEDB248686",
        "58ECA3CCC6CBEC8A1F3404EEDB248686"}},
      {"two_mib_a",
       std::string(2 * kMiB, 'a'),
       {"0CA708F81B0461462011B9D39E1D4837", "E203A0B2EC60ABFA3EE06171FC18E64E", "0CA708F81B0461462011B9D39E1D4837",
        "0CA708F81B0461462011B9D39E1D4837"}},
      {"random",
       PseudoRandomBytes(3 * kMiB + 12345),
       {"A725572194D97EFDCFED5E59B8FF0E2D", "6CC128D6E6FFB30584210B3EEC767E10", "A725572194D97EFDCFED5E59B8FF0E2D",
        "A725572194D97EFDCFED5E59B8FF0E2D"}},
  };
  // In the order of Case::digests, as both are read with the same index.
  const int32_t blockSizes[] = {1, 2, 0, -5};
  for (const Case& c : cases) {
    std::string path = temp_.Write(c.name, c.bytes);
    std::u16string widePath = temp_.Wide(std::u16string(c.name, c.name + strlen(c.name)));
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(std::string(c.name) + " block " + std::to_string(blockSizes[i]));
      // Set afresh for each call, so a size left by the previous round can't pass for a new one.
      int32_t size = kUntouched;
      EXPECT_EQ(Plain(path.c_str(), blockSizes[i], &size), c.digests[i]);
      EXPECT_EQ(size, static_cast<int32_t>(c.bytes.size()));
      uint64_t size64 = kUntouched64;
      EXPECT_EQ(Wide(widePath.c_str(), blockSizes[i], &size64), c.digests[i]);
      EXPECT_EQ(size64, c.bytes.size());
    }
  }
  // Read only, sharing reading and writing, and only a file that exists.
  const pe32::System& system = pe32::TheSystem();
  // These fields describe the last open alone, here the wide export's. The sharing test masks its
  // bits, so further sharing flags are allowed.
  EXPECT_EQ(system.lastAccess, kGenericRead);
  EXPECT_EQ(system.lastShare & kShareReadWrite, kShareReadWrite);
  EXPECT_EQ(system.lastDisposition, kOpenExisting);
}

TEST_P(ShippedLibrary, TheSharedDigestCasesAtEachBlockSize) {
  using tarvelo::testing::kFeatureDigestCaseBlocks;
  for (const tarvelo::testing::FeatureDigestCase& c : tarvelo::testing::kFeatureDigestCases) {
    const std::string path = temp_.Write(c.name, tarvelo::testing::FeatureDigestCaseBytes(c));
    const std::u16string widePath = temp_.Wide(std::u16string(c.name, c.name + strlen(c.name)));
    for (size_t b = 0; b < std::size(kFeatureDigestCaseBlocks); ++b) {
      SCOPED_TRACE(std::string(c.name) + " block " + std::to_string(kFeatureDigestCaseBlocks[b]));
      int32_t size = kUntouched;
      EXPECT_EQ(Plain(path.c_str(), kFeatureDigestCaseBlocks[b], &size), c.digests[b]);
      EXPECT_EQ(size, static_cast<int32_t>(c.length));
      uint64_t size64 = kUntouched64;
      EXPECT_EQ(Wide(widePath.c_str(), kFeatureDigestCaseBlocks[b], &size64), c.digests[b]);
      EXPECT_EQ(size64, c.length);
    }
  }
}

// A block that cannot be read counts as empty and ends the digest: 32 digits still, but
// never those of the file. Failing in block 2, at its start or inside it, the chain is the
// MD5 texts of blocks 0 and 1 and of nothing (see tests/feature_digest_cases.h).
TEST_P(ShippedLibrary, ABlockThatCannotBeReadCountsAsEmptyAndEndsTheDigest) {
  const tarvelo::testing::FeatureDigestCase& c = tarvelo::testing::kSeveralBlocksCase;
  ASSERT_GT(c.length, 3 * kMiB);
  const std::string path = temp_.Write(c.name, tarvelo::testing::FeatureDigestCaseBytes(c));
  pe32::System& system = pe32::TheSystem();
  for (uint64_t from : {2 * kMiB, 2 * kMiB + kMiB / 2}) {
    SCOPED_TRACE(from);
    system.failReadsFrom = from;
    int32_t size = kUntouched;
    EXPECT_EQ(Plain(path.c_str(), 1, &size), "DEAA14397C4B25E8E8AC65C51D528EDE");
    EXPECT_EQ(size, static_cast<int32_t>(c.length));
    uint64_t size64 = kUntouched64;
    // At 2 MiB blocks: block 0 whole, block 1 in its place.
    EXPECT_EQ(Wide(temp_.Wide(std::u16string(c.name, c.name + strlen(c.name))).c_str(), 2, &size64),
              "F40E6E94D1B71D4E3ED63F7376402F44");
    EXPECT_EQ(size64, c.length);
  }
}

TEST_P(ShippedLibrary, NamesOutsideGbkOpenThroughTheWideExport) {
  const std::u16string names[] = {u"게임데이터.pak", u"🎮 세이브.dat", u"资源 界面.pak"};
  const std::string utf8Names[] = {"게임데이터.pak", "🎮 세이브.dat", "资源 界面.pak"};
  // The two arrays hold the same names in UTF-16 and UTF-8, paired by index: the file is created
  // under one form and opened through the other.
  for (int i = 0; i < 3; ++i) {
    temp_.Write(utf8Names[i], "abc");
    uint64_t size = kUntouched64;
    EXPECT_EQ(Wide(temp_.Wide(names[i]).c_str(), 1, &size), kAbcDigest) << utf8Names[i];
    EXPECT_EQ(size, 3u) << utf8Names[i];
  }
}

// An empty file has a digest of its own, so an empty text can only mean that nothing was read. The
// caller's size must then keep its old value.
TEST_P(ShippedLibrary, MissingEmptyNullAndFolderPathsGiveAnEmptyTextAndKeepTheSize) {
  mkdir(temp_.Path("folder").c_str(), 0755);
  const std::string paths[] = {temp_.Path("missing.bin"), temp_.Path("folder"), ""};
  for (const std::string& path : paths) {
    int32_t size = kUntouched;
    EXPECT_EQ(Plain(path.c_str(), 1, &size), "") << path;
    EXPECT_EQ(size, kUntouched) << path;
    uint64_t size64 = kUntouched64;
    std::u16string wide(path.begin(), path.end());
    EXPECT_EQ(Wide(wide.c_str(), 1, &size64), "") << path;
    EXPECT_EQ(size64, kUntouched64) << path;
  }
  int32_t size = kUntouched;
  EXPECT_EQ(Plain(nullptr, 1, &size), "");
  EXPECT_EQ(size, kUntouched);
  uint64_t size64 = kUntouched64;
  EXPECT_EQ(Wide(nullptr, 1, &size64), "");
  EXPECT_EQ(size64, kUntouched64);
}

TEST_P(ShippedLibrary, NullSizePointerIsSkipped) {
  std::string abc = temp_.Write("abc", "abc");
  EXPECT_EQ(Plain(abc.c_str(), 1, nullptr), kAbcDigest);
  EXPECT_EQ(Wide(temp_.Wide(u"abc").c_str(), 1, nullptr), kAbcDigest);
}

// Both exports share one result slot: each call releases the text of the one before, so
// a thousand calls hold exactly one block, the latest text.
TEST_P(ShippedLibrary, AThousandCallsInARowHoldOnlyTheLatestText) {
  std::string abc = temp_.Write("abc", "abc");
  std::u16string wideAbc = temp_.Wide(u"abc");
  std::string missing = temp_.Path("missing.bin");
  const pe32::System& system = pe32::TheSystem();
  for (int i = 0; i < 1000; ++i) {
    std::string text;
    switch (i % 3) {
      case 0: text = Plain(abc.c_str(), 1, nullptr); break;
      case 1: text = Wide(wideAbc.c_str(), 1, nullptr); break;
      default: text = Plain(missing.c_str(), 1, nullptr); break;
    }
    ASSERT_EQ(text, i % 3 == 2 ? "" : kAbcDigest) << "call " << i;
    // Holds after a missing file too, so even the empty text is a heap block of its own and has
    // replaced the digest before it.
    ASSERT_EQ(HeldSinceSetUp(), std::set<uint32_t>{lastText_}) << "call " << i;
    // Counts blocks from before the test as well. If this library already held a text, the first
    // call frees it and the total does not grow; otherwise it grows by one.
    ASSERT_LE(system.liveBlocks.size(), blocksBefore_ + 1) << "call " << i;
    ASSERT_TRUE(system.openFiles.empty()) << "call " << i;
  }
}

// A message arrives during every read of a three-block file. Each read must find every
// message of the blocks before its own dispatched and none of its own block's: drained
// after each block, not once at the end, nor after every read.
TEST_P(ShippedLibrary, MessagesAreDrainedAfterEachBlockButAQuitStaysQueued) {
  std::string threeMiB = temp_.Write("three_mib_a", std::string(3 * kMiB, 'a'));
  pe32::System& system = pe32::TheSystem();
  system.postedAfterRead = pe32::Message{0, kWmApp, 0, 0, 0, 0, 0};
  EXPECT_EQ(Plain(threeMiB.c_str(), 1, nullptr), "11E983A941269BCAD7D7AE2ACD7127A4");
  // Without at least one read per block, the loop below could pass without having tested anything.
  ASSERT_GE(system.reads.size(), 3u);
  for (size_t i = 0; i < system.reads.size(); ++i) {
    // Rounds down to the start of the block: 1572864 becomes 1048576.
    const uint64_t blockStart = system.reads[i].offset / kMiB * kMiB;
    size_t earlierBlocks = 0;
    // Works for any read size. With two reads of 512 KiB per block, read 3 begins at 1.5 MiB and
    // must find 2 messages dispatched, those of reads 0 and 1; the message of read 2 belongs to
    // its own block and still waits.
    for (size_t j = 0; j < i; ++j) earlierBlocks += system.reads[j].offset < blockStart ? 1 : 0;
    ASSERT_EQ(system.reads[i].dispatchedBefore, earlierBlocks) << "read " << i << " at " << system.reads[i].offset;
  }
  // Equal counts mean that the last block's messages were dispatched too, before the call
  // returned.
  ASSERT_EQ(system.dispatched.size(), system.reads.size());
  for (size_t i = 0; i < system.dispatched.size(); ++i) {
    EXPECT_EQ(system.dispatched[i].message, kWmApp);
    EXPECT_EQ(system.dispatched[i].wParam, i);
  }
  EXPECT_EQ(system.translated, static_cast<int>(system.reads.size()));
  EXPECT_TRUE(system.queue.empty());

  std::string twoMiB = temp_.Write("two_mib_a", std::string(2 * kMiB, 'a'));
  // From here on the queue holds just the two messages set below, and the wide export is the one
  // tested.
  system.postedAfterRead.reset();
  system.dispatched.clear();
  // The quit comes first, so draining must stop there and leave the message behind it waiting. Its
  // wParam, the exit code 7, must survive for the program's own message loop.
  system.queue = {{0, kWmQuit, 7, 0, 0, 0, 0}, {0, kWmApp, 2, 0, 0, 0, 0}};
  EXPECT_EQ(Wide(temp_.Wide(u"two_mib_a").c_str(), 1, nullptr), "0CA708F81B0461462011B9D39E1D4837");
  EXPECT_TRUE(system.dispatched.empty());
  ASSERT_EQ(system.queue.size(), 2u);
  EXPECT_EQ(system.queue[0].message, kWmQuit);
  EXPECT_EQ(system.queue[0].wParam, 7u);
  EXPECT_EQ(system.queue[1].message, kWmApp);
}

// Sparse files read as zeros: 3 GiB fits the 32-bit DWORD size, 5 GiB does not and is
// reported as 0xFFFFFFFF; the wide export reports both exactly.
TEST_P(ShippedLibrary, LargeSparseFilesReportTheirSizes) {
  struct Case {
    const char* name;
    uint64_t length;
    const char* digest;
    uint32_t dwordSize;
  };
  const Case cases[] = {
      {"three_gib", 3 * kGiB, "816FFA188D2C605F36D27C15671A4AF3", 0xC0000000u},
      {"five_gib", 5 * kGiB, "AEFF93F50C13F4EDBBBE1FB56C03741B", 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = temp_.Sparse(c.name, c.length);
    int32_t size = kUntouched;
    EXPECT_EQ(Plain(path.c_str(), 1, &size), c.digest);
    // Compared unsigned, because 0xC0000000 is negative as an int32_t. The low half of 5 GiB would
    // be 0x40000000, which looks like a true size of 1 GiB.
    EXPECT_EQ(static_cast<uint32_t>(size), c.dwordSize);
    uint64_t size64 = kUntouched64;
    EXPECT_EQ(Wide(temp_.Wide(std::u16string(c.name, c.name + strlen(c.name))).c_str(), 1, &size64), c.digest);
    EXPECT_EQ(size64, c.length);
  }
}

// Past every 32-bit size: one-MiB blocks through the plain export, the largest block
// (two whole and one of 2 MiB and a byte) through the wide one.
TEST_P(ShippedLibrary, TheLargeSparseDigestCaseAtOneMiBAndTheLargestBlock) {
  const tarvelo::testing::FeatureDigestCase& c = tarvelo::testing::kLargeSparseCase;
  const std::string path = temp_.Sparse(c.name, c.length);
  int32_t size = kUntouched;
  EXPECT_EQ(Plain(path.c_str(), 1, &size), c.digests[0]);
  EXPECT_EQ(static_cast<uint32_t>(size), 0xFFFFFFFFu);
  uint64_t size64 = kUntouched64;
  EXPECT_EQ(Wide(temp_.Wide(std::u16string(c.name, c.name + strlen(c.name))).c_str(), 2047, &size64), c.digests[2]);
  EXPECT_EQ(size64, c.length);
}

// The folder tests/companion/make_signed_lists.sh filled, from TARVELO_SIGNED_LISTS.
std::string SignedLists() {
  const char* folder = getenv("TARVELO_SIGNED_LISTS");
  // Unset gives "", which the tests report as a failure and don't skip.
  return folder != nullptr ? folder : "";
}

// Binary mode keeps the bytes as they are. A file that can't be opened gives an empty string and
// no error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::u16string Widened(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

TEST_P(ShippedLibrary, VerifyListAnswersEachSignedListWithItsOwnCode) {
  const std::string folder = SignedLists();
  ASSERT_FALSE(folder.empty()) << "TARVELO_SIGNED_LISTS is not set";
  for (const tarvelo::testing::SignedListCase& c : tarvelo::testing::kSignedListCases) {
    std::string keys;
    for (const char* key : c.keys) {
      // A case may trust fewer keys than the array has room for; the unused places are null. The
      // key files are joined into one text.
      if (key != nullptr) keys += ReadFile(folder + "/" + key);
    }
    SCOPED_TRACE(std::string(c.list) + " trusting " + c.keys[0] + (c.keys[1] ? std::string(", ") + c.keys[1] : ""));
    uint64_t version = kUntouched64;
    EXPECT_EQ(VerifyList(Widened(folder + "/" + c.list), keys, c.minVersion, &version), c.code);
    // The version is written only for a good list; with any other code the caller's value must
    // stay as it was.
    EXPECT_EQ(version, c.code == VF_LIST_GOOD ? c.version : kUntouched64);
  }
  // Unlike the digest exports, this one hands out no text, so it may keep no block at all.
  EXPECT_TRUE(HeldSinceSetUp().empty());
}

TEST_P(ShippedLibrary, VerifyListTakesBareKeyLinesAndRefusesNoKeysOrANullPath) {
  const std::string folder = SignedLists();
  ASSERT_FALSE(folder.empty()) << "TARVELO_SIGNED_LISTS is not set";
  // The base64 lines alone, CR LF ended, the one that signed last: as an updater embeds them.
  auto keyLine = [&](const char* pub) {
    std::string text = ReadFile(folder + "/" + pub);
    // The key is the second line of the .pub file, so the first line is skipped and the text runs
    // up to the next line end.
    size_t start = text.find('\n') + 1;
    return text.substr(start, text.find('\n', start) - start);
  };
  std::string keys = keyLine("other.pub") + "\r\n" + keyLine("trusted.pub") + "\r\n";
  std::u16string good = Widened(folder + "/good.xml");
  EXPECT_EQ(VerifyList(good, keys, 0, nullptr), VF_LIST_GOOD);
  EXPECT_EQ(VerifyList(good, "", 0, nullptr), VF_LIST_BAD_KEYS);
  // Blank lines alone count as no keys.
  EXPECT_EQ(VerifyList(good, "\n\n", 0, nullptr), VF_LIST_BAD_KEYS);
  // Without its first character the line is no longer a whole key, and the text is refused.
  EXPECT_EQ(VerifyList(good, keyLine("trusted.pub").substr(1), 0, nullptr), VF_LIST_BAD_KEYS);
  int32_t drift = -1;
  // Called directly because the VerifyList helper takes strings and can't pass a null pointer.
  // Each of the two calls has one null argument, and the code names the one at fault.
  EXPECT_EQ(pe32::CallStdcall(verify_, {0, Address(keys.c_str()), 0, 0, 0}, &drift), uint32_t{VF_LIST_UNREADABLE});
  EXPECT_EQ(pe32::CallStdcall(verify_, {Address(good.c_str()), 0, 0, 0, 0}, &drift), uint32_t{VF_LIST_BAD_KEYS});
  // A minimum above 32 bits reaches the library whole.
  EXPECT_EQ(VerifyList(good, keys, (1ull << 32) + 5, nullptr), VF_LIST_OLD_VERSION);
}

// 100 MiB of list, prehashed: read in pieces, never held whole.
TEST_P(ShippedLibrary, VerifyListReadsALargeListInBoundedMemory) {
  const std::string folder = SignedLists();
  ASSERT_FALSE(folder.empty()) << "TARVELO_SIGNED_LISTS is not set";
  pe32::System& system = pe32::TheSystem();
  // Lowers the recorded peak to what is held now, so that it measures this call alone and not an
  // earlier test.
  system.peakBytes = system.liveBytes;
  uint64_t before = system.liveBytes;
  uint64_t version = 0;
  // The list's version equals the minimum of 2, so the minimum itself is accepted.
  EXPECT_EQ(VerifyList(Widened(folder + "/large.xml"), ReadFile(folder + "/trusted.pub"), 2, &version), VF_LIST_GOOD);
  EXPECT_EQ(version, 2u);
  // Only growth counts, not texts held from earlier. The limit is 1/400 of the list, so holding
  // any large part of it would fail.
  EXPECT_LT(system.peakBytes - before, 256u * 1024) << "peak heap " << system.peakBytes - before << " bytes";
}

// GoogleTest evaluates the parameters during InitGoogleTest and not at static initialisation, when
// the list would still be empty.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLibrary, testing::ValuesIn(g_libraries));

}  // namespace

int main(int argc, char** argv) {
  // The libraries must be known before the parameterised tests are registered.
  for (int i = 1; i < argc; ++i) {
    // Arguments that begin with '-' are left for GoogleTest to parse, so a library path must not
    // begin with one.
    if (argv[i][0] != '-') g_libraries.push_back(argv[i]);
  }
  // With no library there would be no tests to run, and an empty run must not look like a pass.
  if (g_libraries.empty()) {
    fprintf(stderr, "usage: %s VF.dll... [gtest flags]\n", argv[0]);
    return 2;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
