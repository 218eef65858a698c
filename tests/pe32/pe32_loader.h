// A small loader for 32-bit Windows DLLs, for running i686 code in a 32-bit Linux
// test program (under qemu-i386). It maps the file, applies its base relocations, binds
// its imports to stand-ins of the few system functions it may use, calls its entry point
// and finds its exports. The stand-ins keep what tests look at: live heap blocks, open
// files and the calling thread's message queue.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pe32 {

// The MSG of 32-bit Windows.
struct Message {
  uint32_t hwnd, message, wParam, lParam, time, x, y;
};

// A ReadFile call as the stand-in saw it.
struct ReadSeen {
  uint64_t offset;            // where in the file it began
  size_t dispatchedBefore;    // messages dispatched before it
};

// What the stand-ins saw and hold. One per process: the library's code reaches it
// through plain function pointers.
struct System {
  std::map<uint32_t, uint64_t> liveBlocks;  // HeapAlloc'd and not freed: address -> serial
  std::map<uint32_t, uint32_t> blockBytes;  // the size each live block was asked for
  uint64_t liveBytes = 0, peakBytes = 0;    // held now, and the most held at once
  uint64_t allocations = 0;                 // serial of the next HeapAlloc
  std::set<int> openFiles;            // descriptors behind open file handles
  std::deque<Message> queue;          // the calling thread's message queue
  std::vector<Message> dispatched;    // what DispatchMessageA received, in order
  int translated = 0;                 // TranslateMessage calls
  // When set, every ReadFile that returns bytes then queues this message with its
  // wParam the read's number from 0, as messages arrive while a file is read; reads
  // records each ReadFile meanwhile.
  std::optional<Message> postedAfterRead;
  std::vector<ReadSeen> reads;
  // When set, a ReadFile that begins at or past this offset fails, as a bad sector would.
  std::optional<uint64_t> failReadsFrom;
  uint32_t lastAccess = 0, lastShare = 0, lastDisposition = 0;  // of the last CreateFile
  std::vector<std::string> faults;    // misuse of a stand-in, e.g. a foreign block freed
};
System& TheSystem();

struct Library {
  uint32_t base = 0;            // where the image lies
  uint32_t preferredBase = 0;   // ImageBase from its header
  uint32_t relocations = 0;     // addresses fixed up
  std::string exportName;       // the export directory's own name
  uint32_t exportCount = 0;
};

// Loads the DLL and runs its entry point for process attach. On failure returns false
// with the reason in error (an unknown import is named there).
bool Load(const std::string& path, Library* library, std::string* error);

// Address of an export, or 0.
uint32_t FindExport(const Library& library, const std::string& name);
uint32_t FindExport(const Library& library, uint16_t ordinal);

// Calls a stdcall function of three 32-bit arguments and returns EAX. stackDrift is how
// far ESP ended from where it was before the arguments were pushed: 0 for a function
// that removes its own arguments, -12 for one that leaves them (cdecl).
uint32_t CallStdcall3(uint32_t function, uint32_t a, uint32_t b, uint32_t c, int32_t* stackDrift);
// The same for any number of 32-bit arguments (a 64-bit one is two: low half first).
uint32_t CallStdcall(uint32_t function, const std::vector<uint32_t>& arguments, int32_t* stackDrift);

}  // namespace pe32
