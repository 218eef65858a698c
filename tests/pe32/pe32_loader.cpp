// How Windows loads a DLL, in the few steps a library without a run-time needs.
#include "tests/pe32/pe32_loader.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

// Copies a PE32 image into memory, patches its addresses and import slots, runs its entry point,
// then lets callers look up and call its exports. Load does these steps in order and fills the
// Library that both FindExport forms read, so it must succeed first. Calls the image makes to its
// imports land in the stdcall functions below, which answer with Linux calls and keep their
// records in the one System that TheSystem returns. CallStdcall goes the other way, from C++ into
// the image, through an assembly routine that also measures the stack.
static_assert(sizeof(void*) == 4, "the loader runs i386 code in its own 32-bit process");

namespace pe32 {
namespace {

// Code in the image expects a callee to remove its own arguments. Without this attribute a
// three-argument call would leave ESP 12 bytes low after each return.
#define STDCALL __attribute__((stdcall))

constexpr uint32_t kInvalidHandle = 0xFFFFFFFF;
constexpr uint32_t kProcessHeap = 0x4EA90000;  // any value the library only hands back
// The offset turns descriptor 0 into 0x1000, so no open file gets a null handle, and Descriptor
// can refuse any number below it.
constexpr uint32_t kFirstFileHandle = 0x1000;  // handle = descriptor + this
constexpr uint32_t kHeapZeroMemory = 0x8;
constexpr uint32_t kPmRemove = 0x1;

// Address and At are inverses and lose nothing while pointers are 32 bits wide. At checks nothing,
// so the caller answers for the address and for the type read there.
uint32_t Address(const void* pointer) { return reinterpret_cast<uint32_t>(pointer); }
template <typename T>
T* At(uint32_t address) { return reinterpret_cast<T*>(address); }

// Recording a fault does not stop the call: each function still has to choose what it returns. The
// test fixture turns the list into failures at the end of a test.
void Fault(const std::string& what) { TheSystem().faults.push_back(what); }

// ---- kernel32 ----

STDCALL uint32_t GetProcessHeap() { return kProcessHeap; }

STDCALL uint32_t HeapAlloc(uint32_t heap, uint32_t flags, uint32_t bytes) {
  if (heap != kProcessHeap) Fault("HeapAlloc on a heap that is not the process heap");
  // A request for 0 bytes still takes 1 from the C heap, so it yields a real address and 0 is left
  // to mean failure. The books below keep the size asked for, 0.
  void* block = (flags & kHeapZeroMemory) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (block == nullptr) return 0;
  System& system = TheSystem();
  // Serials only grow, and a failed allocation uses none. A test can note the counter at its start
  // and later pick out the blocks allocated since.
  system.liveBlocks[Address(block)] = system.allocations++;
  system.blockBytes[Address(block)] = bytes;
  system.liveBytes += bytes;
  system.peakBytes = std::max(system.peakBytes, system.liveBytes);
  return Address(block);
}

STDCALL int HeapFree(uint32_t heap, uint32_t, uint32_t block) {
  if (heap != kProcessHeap) Fault("HeapFree on a heap that is not the process heap");
  // Freeing null succeeds without touching the books, so it is not counted as misuse.
  if (block == 0) return 1;
  System& system = TheSystem();
  // Erasing first doubles as the check: a foreign or already freed address removes nothing and
  // never reaches std::free, which would corrupt the heap.
  if (system.liveBlocks.erase(block) == 0) {
    Fault("HeapFree of a block that is not live");
    return 0;
  }
  // The size must be read before its entry is erased on the next line; looking it up afterwards
  // would insert a 0 and leave liveBytes too high.
  system.liveBytes -= system.blockBytes[block];
  system.blockBytes.erase(block);
  std::free(At<void>(block));
  return 1;
}

// CreateFile for reading an existing file. Like Windows, a folder cannot be opened this way.
uint32_t OpenFile(const std::string& path, uint32_t access, uint32_t share, uint32_t disposition) {
  System& system = TheSystem();
  // Access, share and disposition are only recorded, even for an open that then fails. Whatever
  // they say, the file is opened for reading and is not created.
  system.lastAccess = access;
  system.lastShare = share;
  system.lastDisposition = disposition;
  // O_NONBLOCK keeps the open from waiting when the path is a FIFO without a writer.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return kInvalidHandle;
  struct stat info;
  // Linux lets a folder be opened read-only, so the refusal has to come from the file type after
  // the open.
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return kInvalidHandle;
  }
  system.openFiles.insert(fd);
  return static_cast<uint32_t>(fd) + kFirstFileHandle;
}

STDCALL uint32_t CreateFileA(const char* path, uint32_t access, uint32_t share, uint32_t, uint32_t disposition,
                             uint32_t, uint32_t) {
  return OpenFile(path, access, share, disposition);
}

// UTF-16 (the Windows wchar_t) to the UTF-8 Linux takes.
STDCALL uint32_t CreateFileW(const char16_t* path, uint32_t access, uint32_t share, uint32_t, uint32_t disposition,
                             uint32_t, uint32_t) {
  std::string utf8;
  for (size_t i = 0; path[i] != 0; ++i) {
    uint32_t c = path[i];
    // A high surrogate joins the low one after it: D83C DFAE gives 0x10000 + (0x3C << 10) + 0x3AE
    // = 0x1F3AE, written below as F0 9F 8E AE. Looking one unit ahead stays inside the text, since
    // at worst it meets the terminator. An unpaired surrogate is kept as it is and takes the
    // three-byte branch.
    if (c >= 0xD800 && c < 0xDC00 && path[i + 1] >= 0xDC00 && path[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (path[++i] - 0xDC00);
    }
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      utf8 += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
               static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      utf8 += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
               static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
  }
  return OpenFile(utf8, access, share, disposition);
}

// The descriptor behind a handle, or -1 (with a fault) for a handle we never gave out.
int Descriptor(uint32_t handle, const char* function) {
  // Handle 0x1005 gives descriptor 5. A handle below 0x1000 wraps around here, so the next line
  // tests the handle itself as well as the set of open files.
  int fd = static_cast<int>(handle - kFirstFileHandle);
  if (handle < kFirstFileHandle || TheSystem().openFiles.count(fd) == 0) {
    Fault(std::string(function) + " on a handle that is not an open file");
    return -1;
  }
  return fd;
}

STDCALL int GetFileSizeEx(uint32_t handle, int64_t* size) {
  int fd = Descriptor(handle, "GetFileSizeEx");
  struct stat info;
  // On failure the caller's size is left as it was. The descriptor is tested first so that fstat
  // is not asked about -1.
  if (fd < 0 || fstat(fd, &info) != 0) return 0;
  *size = info.st_size;
  return 1;
}

STDCALL int ReadFile(uint32_t handle, void* buffer, uint32_t wanted, uint32_t* got, uint32_t overlapped) {
  int fd = Descriptor(handle, "ReadFile");
  if (overlapped != 0) Fault("ReadFile with an OVERLAPPED structure");
  if (fd < 0) return 0;
  System& system = TheSystem();
  // Taken before this call is recorded, so it is the call's own index in reads, and the message
  // queued below carries it in wParam.
  const auto number = static_cast<uint32_t>(system.reads.size());
  if (system.postedAfterRead) {
    // Seeking by 0 from the current place reports the position without moving it. The record is
    // made before the read can fail, so failed reads are listed too.
    system.reads.push_back({static_cast<uint64_t>(lseek(fd, 0, SEEK_CUR)), system.dispatched.size()});
  }
  // What counts is where a read begins: one that starts below the limit and runs past it still
  // returns its bytes.
  if (system.failReadsFrom && static_cast<uint64_t>(lseek(fd, 0, SEEK_CUR)) >= *system.failReadsFrom) return 0;
  ssize_t n = read(fd, buffer, wanted);
  if (n < 0) return 0;
  *got = static_cast<uint32_t>(n);
  // At the end of the file n is 0: the call succeeds with 0 bytes got, as on Windows, and queues
  // no message.
  if (n > 0 && system.postedAfterRead) {
    Message message = *system.postedAfterRead;
    message.wParam = number;
    system.queue.push_back(message);
  }
  return 1;
}

STDCALL int CloseHandle(uint32_t handle) {
  int fd = Descriptor(handle, "CloseHandle");
  if (fd < 0) return 0;
  // With the descriptor out of the set, closing the handle again is a fault, until open hands out
  // the same number once more.
  TheSystem().openFiles.erase(fd);
  close(fd);
  return 1;
}

// The system clock, as 100 ns ticks since 1601.
STDCALL void GetSystemTimeAsFileTime(uint64_t* fileTime) {
  // The 11644473600 seconds from 1601 to 1970, times ten million ticks a second.
  constexpr uint64_t kUnixEpochIn100ns = 116444736000000000ull;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  *fileTime = kUnixEpochIn100ns + static_cast<uint64_t>(now.tv_sec) * 10000000ull + now.tv_nsec / 100;
}

// Imports that the library links but must never call here: libsodium's guarded memory
// and its answer to misuse. Each takes its real arguments, so a call still returns.
#define NEVER_CALLED(name, ...)                            \
  STDCALL uint32_t name(__VA_ARGS__) {                     \
    Fault(#name " was called");                            \
    return 0;                                              \
  }
// The parameter list sets how many bytes the function removes on return, 4 here and 16 for
// VirtualAlloc. Pointers are declared as uint32_t because only their width matters.
NEVER_CALLED(ExitProcess, uint32_t)
NEVER_CALLED(GetCurrentProcess)
NEVER_CALLED(TerminateProcess, uint32_t, uint32_t)
NEVER_CALLED(GetSystemInfo, uint32_t)
NEVER_CALLED(VirtualAlloc, uint32_t, uint32_t, uint32_t, uint32_t)
NEVER_CALLED(VirtualFree, uint32_t, uint32_t, uint32_t)
NEVER_CALLED(VirtualLock, uint32_t, uint32_t)
NEVER_CALLED(VirtualProtect, uint32_t, uint32_t, uint32_t, uint32_t)
NEVER_CALLED(VirtualUnlock, uint32_t, uint32_t)
#undef NEVER_CALLED

// ---- user32: one thread's message queue, without windows ----

STDCALL int PeekMessageA(Message* message, uint32_t hwnd, uint32_t first, uint32_t last, uint32_t remove) {
  // A filter is reported but not applied: the front message is still the one handed over.
  if (hwnd != 0 || first != 0 || last != 0) Fault("PeekMessageA with a filter");
  std::deque<Message>& queue = TheSystem().queue;
  if (queue.empty()) return 0;
  *message = queue.front();
  // Without the remove flag the message stays at the front, so a caller can look at a quit message
  // and leave it queued.
  if (remove & kPmRemove) queue.pop_front();
  return 1;
}

STDCALL int TranslateMessage(const Message*) {
  ++TheSystem().translated;
  return 0;
}

STDCALL uint32_t DispatchMessageA(const Message* message) {
  // Stores a copy, so the caller may reuse its Message for the next peek.
  TheSystem().dispatched.push_back(*message);
  return 0;
}

struct StandIn {
  const char* dll;
  const char* name;
  uint32_t address;
};

// BindImports searches this table, and an import without a row makes Load fail. A new row needs a
// STDCALL function whose arguments take the same number of bytes as the real one's.
const StandIn kStandIns[] = {
    {"kernel32.dll", "GetProcessHeap", Address(reinterpret_cast<void*>(&GetProcessHeap))},
    {"kernel32.dll", "HeapAlloc", Address(reinterpret_cast<void*>(&HeapAlloc))},
    {"kernel32.dll", "HeapFree", Address(reinterpret_cast<void*>(&HeapFree))},
    {"kernel32.dll", "CreateFileA", Address(reinterpret_cast<void*>(&CreateFileA))},
    {"kernel32.dll", "CreateFileW", Address(reinterpret_cast<void*>(&CreateFileW))},
    {"kernel32.dll", "GetFileSizeEx", Address(reinterpret_cast<void*>(&GetFileSizeEx))},
    {"kernel32.dll", "ReadFile", Address(reinterpret_cast<void*>(&ReadFile))},
    {"kernel32.dll", "CloseHandle", Address(reinterpret_cast<void*>(&CloseHandle))},
    {"kernel32.dll", "GetSystemTimeAsFileTime", Address(reinterpret_cast<void*>(&GetSystemTimeAsFileTime))},
    {"kernel32.dll", "ExitProcess", Address(reinterpret_cast<void*>(&ExitProcess))},
    {"kernel32.dll", "GetCurrentProcess", Address(reinterpret_cast<void*>(&GetCurrentProcess))},
    {"kernel32.dll", "TerminateProcess", Address(reinterpret_cast<void*>(&TerminateProcess))},
    {"kernel32.dll", "GetSystemInfo", Address(reinterpret_cast<void*>(&GetSystemInfo))},
    {"kernel32.dll", "VirtualAlloc", Address(reinterpret_cast<void*>(&VirtualAlloc))},
    {"kernel32.dll", "VirtualFree", Address(reinterpret_cast<void*>(&VirtualFree))},
    {"kernel32.dll", "VirtualLock", Address(reinterpret_cast<void*>(&VirtualLock))},
    {"kernel32.dll", "VirtualProtect", Address(reinterpret_cast<void*>(&VirtualProtect))},
    {"kernel32.dll", "VirtualUnlock", Address(reinterpret_cast<void*>(&VirtualUnlock))},
    {"user32.dll", "PeekMessageA", Address(reinterpret_cast<void*>(&PeekMessageA))},
    {"user32.dll", "TranslateMessage", Address(reinterpret_cast<void*>(&TranslateMessage))},
    {"user32.dll", "DispatchMessageA", Address(reinterpret_cast<void*>(&DispatchMessageA))},
};

// ---- the file format (winnt.h), only the fields a loader reads ----

struct FileHeader {
  // Load and Header add up the sizes of these structs to find their way, so the fields must keep
  // the file's order and widths. They align naturally without padding: 20 bytes here, 224 for
  // OptionalHeader32 and 40 for SectionHeader.
  uint16_t machine, numberOfSections;
  uint32_t timeDateStamp, pointerToSymbolTable, numberOfSymbols;
  uint16_t sizeOfOptionalHeader, characteristics;
};

struct DataDirectory {
  // An RVA counts from the start of the mapped image, not of the file, so it can be followed only
  // once the sections are in place.
  uint32_t rva, size;
};

struct OptionalHeader32 {
  uint16_t magic;
  uint8_t linkerMajor, linkerMinor;
  uint32_t sizeOfCode, sizeOfInitializedData, sizeOfUninitializedData, addressOfEntryPoint, baseOfCode,
      baseOfData, imageBase, sectionAlignment, fileAlignment;
  uint16_t osMajor, osMinor, imageMajor, imageMinor, subsystemMajor, subsystemMinor;
  uint32_t win32Version, sizeOfImage, sizeOfHeaders, checkSum;
  uint16_t subsystem, dllCharacteristics;
  uint32_t stackReserve, stackCommit, heapReserve, heapCommit, loaderFlags, numberOfRvaAndSizes;
  DataDirectory directories[16];
};

struct SectionHeader {
  // A name of eight characters has no terminator.
  char name[8];
  uint32_t virtualSize, virtualAddress, sizeOfRawData, pointerToRawData, pointerToRelocations,
      pointerToLinenumbers;
  uint16_t numberOfRelocations, numberOfLinenumbers;
  uint32_t characteristics;
};

struct ImportDescriptor {
  // Both thunk fields are RVAs of arrays that end with a 0 entry: the first names the functions,
  // the second receives their addresses.
  uint32_t originalFirstThunk, timeDateStamp, forwarderChain, name, firstThunk;
};

struct ExportDirectory {
  uint32_t characteristics, timeDateStamp;
  uint16_t major, minor;
  uint32_t name, base, numberOfFunctions, numberOfNames, addressOfFunctions, addressOfNames,
      addressOfNameOrdinals;
};

// Indices into OptionalHeader32::directories.
enum Directory { kExports = 0, kImports = 1, kBaseRelocations = 5 };
constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kRelocationHighLow = 3;  // add the delta to a 32-bit address
constexpr uint16_t kRelocationAbsolute = 0; // padding
constexpr uint32_t kDllProcessAttach = 1;

// Reads the headers from the mapped image, where Load copied them, so the file is not needed
// again.
const OptionalHeader32& Header(const Library& library) {
  uint32_t peOffset = *At<uint32_t>(library.base + 0x3C);
  return *At<OptionalHeader32>(library.base + peOffset + 4 + sizeof(FileHeader));
}

// Returns false so that a caller can set the reason and leave in one statement.
bool Fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

// Every absolute address in the image was computed for imageBase; move it by the delta.
bool ApplyRelocations(Library* library, const OptionalHeader32& header, std::string* error) {
  const DataDirectory& directory = header.directories[kBaseRelocations];
  // Unsigned wrap-around makes this right in both directions. For an image meant for 0x70000000
  // and mapped at 0x40000000 the delta is 0xD0000000, and 0x70001234 plus that is 0x40001234
  // modulo 2^32.
  uint32_t delta = library->base - header.imageBase;
  for (uint32_t offset = 0; offset < directory.size;) {
    uint32_t page = *At<uint32_t>(library->base + directory.rva + offset);
    uint32_t blockSize = *At<uint32_t>(library->base + directory.rva + offset + 4);
    // The size includes the 8-byte block header. A size of 0 would keep the loop on the same block
    // for ever, and one below 8 would wrap the entry count.
    if (blockSize < 8) return Fail(error, "malformed relocation block");
    const uint16_t* entries = At<uint16_t>(library->base + directory.rva + offset + 8);
    for (uint32_t i = 0; i < (blockSize - 8) / 2; ++i) {
      // The top 4 bits are the type and the low 12 the offset in the page: 0x3024 is type 3 at
      // page + 0x024.
      uint16_t type = entries[i] >> 12;
      if (type == kRelocationAbsolute) continue;
      if (type != kRelocationHighLow) return Fail(error, "relocation type " + std::to_string(type));
      *At<uint32_t>(library->base + page + (entries[i] & 0xFFF)) += delta;
      ++library->relocations;
    }
    offset += blockSize;
  }
  return true;
}

// Each imported function's slot in the import address table gets the stand-in's address.
bool BindImports(const Library& library, const OptionalHeader32& header, std::string* error) {
  const DataDirectory& directory = header.directories[kImports];
  if (directory.size == 0) return true;
  // The list ends at a descriptor whose name is 0; the directory's size is used only to tell
  // whether there are imports.
  for (auto* dll = At<ImportDescriptor>(library.base + directory.rva); dll->name != 0; ++dll) {
    const char* dllName = At<char>(library.base + dll->name);
    // Without a separate name table the slots themselves hold the names until they are bound, so
    // names and slots may be the same array.
    uint32_t lookup = dll->originalFirstThunk != 0 ? dll->originalFirstThunk : dll->firstThunk;
    uint32_t* names = At<uint32_t>(library.base + lookup);
    uint32_t* slots = At<uint32_t>(library.base + dll->firstThunk);
    for (size_t i = 0; names[i] != 0; ++i) {
      // The top bit marks an import by number: 0x80000011 asks for ordinal 17.
      if (names[i] & 0x80000000) {
        return Fail(error, "imports " + std::string(dllName) + " ordinal " + std::to_string(names[i] & 0xFFFF) +
                               ", which the loader does not provide");
      }
      const char* name = At<char>(library.base + names[i] + 2);  // after the 16-bit hint
      // Clearing the slot makes 0 mean "not found" after the search. The name had to be taken
      // first, because this may overwrite names[i].
      slots[i] = 0;
      for (const StandIn& standIn : kStandIns) {
        // DLL names are compared without regard to case, as Windows does, but function names must
        // match exactly.
        if (strcasecmp(standIn.dll, dllName) == 0 && std::strcmp(standIn.name, name) == 0) slots[i] = standIn.address;
      }
      if (slots[i] == 0) {
        return Fail(error, "imports " + std::string(dllName) + "!" + name + ", which the loader does not provide");
      }
    }
  }
  return true;
}

}  // namespace

// Built on first use and kept until the process ends, so what one test leaves here is there for
// the next unless it is cleared.
System& TheSystem() {
  static System system;
  return system;
}

bool Load(const std::string& path, Library* library, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened reads as empty and fails here too. The 0x40 bytes guarantee the
  // four-byte PE offset at 0x3C.
  if (file.size() < 0x40 || file.compare(0, 2, "MZ") != 0) return Fail(error, path + " is not an MZ file");
  uint32_t peOffset;
  std::memcpy(&peOffset, &file[0x3C], 4);
  // Summed in 64 bits, since a huge offset would wrap a 32-bit sum and pass. This test must come
  // first, as compare throws when the position is past the end.
  if (uint64_t{peOffset} + 4 + sizeof(FileHeader) + sizeof(OptionalHeader32) > file.size() ||
      file.compare(peOffset, 4, std::string("PE\0\0", 4)) != 0) {
    return Fail(error, path + " has no PE header");
  }
  FileHeader fileHeader;
  OptionalHeader32 header;
  std::memcpy(&fileHeader, &file[peOffset + 4], sizeof fileHeader);
  std::memcpy(&header, &file[peOffset + 4 + sizeof fileHeader], sizeof header);
  if (fileHeader.machine != kMachineI386 || header.magic != kPe32Magic) return Fail(error, "not a PE32 i386 image");

  // Map the image: headers, then each section at its RVA; the rest stays zero (.bss).
  void* image = mmap(nullptr, header.sizeOfImage, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS,
                     -1, 0);
  if (image == MAP_FAILED) return Fail(error, "cannot map " + std::to_string(header.sizeOfImage) + " bytes");
  library->base = Address(image);
  library->preferredBase = header.imageBase;
  // Header, and through it FindExport, depends on this copy.
  std::memcpy(image, file.data(), std::min<size_t>(header.sizeOfHeaders, file.size()));
  // The section table starts where the optional header ends by its stated size, which need not be
  // the size of the struct here.
  const auto* sections =
      reinterpret_cast<const SectionHeader*>(&file[peOffset + 4 + sizeof fileHeader + fileHeader.sizeOfOptionalHeader]);
  for (uint16_t i = 0; i < fileHeader.numberOfSections; ++i) {
    const SectionHeader& section = sections[i];
    // Raw data is padded to the file alignment: with 0x200 raw and 0x1A4 virtual bytes, 0x1A4 are
    // copied. With no raw data nothing is copied and the section stays zero. A virtual size of 0
    // means the raw size counts.
    uint32_t bytes = std::min(section.sizeOfRawData, section.virtualSize ? section.virtualSize : section.sizeOfRawData);
    if (uint64_t{section.pointerToRawData} + bytes > file.size() ||
        uint64_t{section.virtualAddress} + bytes > header.sizeOfImage) {
      return Fail(error, "section " + std::string(section.name, strnlen(section.name, 8)) + " lies outside the file");
    }
    std::memcpy(At<void>(library->base + section.virtualAddress), &file[section.pointerToRawData], bytes);
  }
  // A real loader would now protect each section as its flags say; the tests keep all of
  // it writable and executable.
  if (!ApplyRelocations(library, header, error) || !BindImports(*library, header, error)) return false;

  const DataDirectory& exports = header.directories[kExports];
  if (exports.size != 0) {
    const auto* directory = At<ExportDirectory>(library->base + exports.rva);
    library->exportName = At<char>(library->base + directory->name);
    // Counts slots in the address table, gaps included: exports with ordinals 1 and 5 alone would
    // give 5.
    library->exportCount = directory->numberOfFunctions;
  }

  // An address of 0 means the library has no entry point. Otherwise this is the first time its
  // code runs, so relocations and imports must be finished by now.
  if (header.addressOfEntryPoint != 0) {
    int32_t drift = 0;
    uint32_t ok = CallStdcall3(library->base + header.addressOfEntryPoint, library->base, kDllProcessAttach, 0, &drift);
    // Checked before the result, because a wrong stack shows that the function does not follow the
    // calling convention Load assumes.
    if (drift != 0) return Fail(error, "the entry point left the stack " + std::to_string(drift) + " bytes off");
    if (ok == 0) return Fail(error, "the entry point refused process attach");
  }
  return true;
}

uint32_t FindExport(const Library& library, uint16_t ordinal) {
  const DataDirectory& exports = Header(library).directories[kExports];
  if (exports.size == 0) return 0;
  const auto* directory = At<ExportDirectory>(library.base + exports.rva);
  // With base 1 and three functions, ordinal 3 is index 2 and ordinal 4 is refused. An ordinal
  // below the base wraps to a huge index, which the next line also rules out directly.
  uint32_t index = ordinal - directory->base;
  if (ordinal < directory->base || index >= directory->numberOfFunctions) return 0;
  uint32_t rva = At<uint32_t>(library.base + directory->addressOfFunctions)[index];
  // An RVA inside the export directory is a forwarder text ("OTHER.Name"), not code.
  if (rva == 0 || (rva >= exports.rva && rva < exports.rva + exports.size)) return 0;
  return library.base + rva;
}

uint32_t FindExport(const Library& library, const std::string& name) {
  const DataDirectory& exports = Header(library).directories[kExports];
  if (exports.size == 0) return 0;
  const auto* directory = At<ExportDirectory>(library.base + exports.rva);
  const uint32_t* names = At<uint32_t>(library.base + directory->addressOfNames);
  const uint16_t* ordinalIndices = At<uint16_t>(library.base + directory->addressOfNameOrdinals);
  for (uint32_t i = 0; i < directory->numberOfNames; ++i) {
    if (name == At<char>(library.base + names[i])) {
      // The table holds indices without the base, so the base is added here and taken off again by
      // the other form: index 2 with base 1 goes in as ordinal 3. Going that way applies the same
      // range, gap and forwarder checks.
      return FindExport(library, static_cast<uint16_t>(ordinalIndices[i] + directory->base));
    }
  }
  return 0;
}

}  // namespace pe32

// Saves ESP in ESI (which the callee must preserve), pushes the arguments right to left,
// calls, and stores ESP minus the saved value before putting the stack back.
//   pe32_call_stdcall(function, arguments, count, drift)
asm(R"(
  .text
  .globl pe32_call_stdcall
pe32_call_stdcall:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movl %esp, %esi
  movl 12(%ebp), %ebx
  movl 16(%ebp), %ecx
1:
  testl %ecx, %ecx
  jz 2f
  decl %ecx
  pushl (%ebx,%ecx,4)
  jmp 1b
2:
  call *8(%ebp)
  movl %esp, %ecx
  subl %esi, %ecx
  movl 20(%ebp), %edx
  movl %ecx, (%edx)
  movl %esi, %esp
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret
)");

// C linkage matches the plain label in the assembly. The routine itself is cdecl and writes
// through drift without a test, so drift must not be null. It leaves EAX alone after the call,
// which is how the callee's result comes back.
extern "C" uint32_t pe32_call_stdcall(uint32_t function, const uint32_t* arguments, uint32_t count, int32_t* drift);

uint32_t pe32::CallStdcall(uint32_t function, const std::vector<uint32_t>& arguments, int32_t* stackDrift) {
  // The count is in 32-bit words. With an empty vector it is 0 and the argument pointer is never
  // read.
  return pe32_call_stdcall(function, arguments.data(), static_cast<uint32_t>(arguments.size()), stackDrift);
}

uint32_t pe32::CallStdcall3(uint32_t function, uint32_t a, uint32_t b, uint32_t c, int32_t* stackDrift) {
  return CallStdcall(function, {a, b, c}, stackDrift);
}
