// Calls VF_VerifyList of the i686 VF.dll through the tests' PE32 loader RUNS times and
// prints the mean time of a call in milliseconds. Compiled and run under qemu-i386 by
// bench/verify_list_vs_minisign.sh.
// Usage: verify_list_timer_i686 VF.dll LIST KEYFILE.pub RUNS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/pe32/pe32_loader.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  pe32::Library library;
  std::string error;
  if (!pe32::Load(argv[1], &library, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  uint32_t verifyList = pe32::FindExport(library, "VF_VerifyList");
  std::ifstream pub(argv[3], std::ios::binary);
  std::string keys((std::istreambuf_iterator<char>(pub)), std::istreambuf_iterator<char>());
  std::string list = argv[2];
  std::u16string path(list.begin(), list.end());
  auto call = [&] {
    int32_t drift = 0;
    return pe32::CallStdcall(verifyList,
                             {reinterpret_cast<uint32_t>(path.c_str()), reinterpret_cast<uint32_t>(keys.c_str()), 0, 0, 0},
                             &drift);
  };
  if (call() != 0) return 1;
  int runs = std::atoi(argv[4]);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) {
    if (call() != 0) return 1;
  }
  std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  std::printf("%.3f\n", spent.count() / runs);
  return 0;
}
