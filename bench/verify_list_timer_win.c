/* Calls VF_VerifyList of a VF.dll RUNS times in one process and prints the mean time of a
   call in milliseconds: the cost an updater pays, without a process start. Compiled and
   run by bench/verify_list_vs_minisign.sh.
   Usage: verify_list_timer VF.dll LIST KEYFILE.pub RUNS */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

typedef int(__stdcall* VerifyList)(const wchar_t*, const char*, unsigned long long, unsigned long long*);

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  HMODULE vf = LoadLibraryA(argv[1]);
  VerifyList verifyList = vf ? (VerifyList)(void*)GetProcAddress(vf, "VF_VerifyList") : NULL;
  wchar_t list[MAX_PATH];
  static char keys[65536];
  FILE* pub = fopen(argv[3], "rb");
  if (!verifyList || !pub || MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, list, MAX_PATH) == 0) return 2;
  keys[fread(keys, 1, sizeof keys - 1, pub)] = '\0';
  fclose(pub);
  int runs = atoi(argv[4]);
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  if (verifyList(list, keys, 0, NULL) != 0) return 1; /* warm the cache; must be good */
  QueryPerformanceCounter(&start);
  for (int i = 0; i < runs; ++i) {
    if (verifyList(list, keys, 0, NULL) != 0) return 1;
  }
  QueryPerformanceCounter(&end);
  printf("%.3f\n", (double)(end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart / runs);
  return 0;
}
