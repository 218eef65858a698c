/* An updater's use of the shipped VF.dll: loaded with LoadLibraryW, its exports found
   with GetProcAddress, called from a 32-bit process. Prints what they answer, one line
   per call, for the host to compare with its own lists.
   Usage: vf_client VF.dll digest-ex FILE...     per file "DIGEST SIZE" from VF_GetFileMD5Ex
          vf_client VF.dll digest-ansi FILE...   the same from VF_GetFileMD5, "- -" for a name
                                                 the code page cannot hold
          vf_client VF.dll verify LIST KEY.pub   "CODE VERSION"
   The two digest modes are separate processes so that both can run at once: each export's
   answer lives only until the library's next call, from any thread. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

typedef const char*(__stdcall* GetFileMD5)(const char*, int, int*);
typedef const char*(__stdcall* GetFileMD5Ex)(const wchar_t*, int, unsigned long long*);
typedef int(__stdcall* VerifyList)(const wchar_t*, const char*, unsigned long long, unsigned long long*);

static char* ReadKeys(const wchar_t* path) {
  FILE* file = _wfopen(path, L"rb");
  if (!file) return NULL;
  char* text = calloc(1, 65536);
  if (text) fread(text, 1, 65535, file);
  fclose(file);
  return text;
}

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  HMODULE vf = LoadLibraryW(argv[1]);
  if (!vf) {
    fprintf(stderr, "vf_client: LoadLibraryW failed with error %lu\n", GetLastError());
    return 2;
  }
  GetFileMD5 getFileMD5 = (GetFileMD5)GetProcAddress(vf, "VF_GetFileMD5");
  GetFileMD5Ex getFileMD5Ex = (GetFileMD5Ex)GetProcAddress(vf, "VF_GetFileMD5Ex");
  VerifyList verifyList = (VerifyList)GetProcAddress(vf, "VF_VerifyList");
  if (!getFileMD5 || !getFileMD5Ex || !verifyList) {
    fprintf(stderr, "vf_client: an export is missing\n");
    return 2;
  }
  if (wcscmp(argv[2], L"digest-ex") == 0) {
    for (int i = 3; i < argc; ++i) {
      unsigned long long size = 0;
      const char* digest = getFileMD5Ex(argv[i], 1, &size);
      printf("%s %llu\n", digest, size);
    }
    return 0;
  }
  if (wcscmp(argv[2], L"digest-ansi") == 0) {
    for (int i = 3; i < argc; ++i) {
      char ansi[4 * MAX_PATH];
      BOOL lost = FALSE;
      if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, argv[i], -1, ansi, sizeof ansi, NULL, &lost) > 0 &&
          !lost) {
        int size32 = 0;
        const char* digest = getFileMD5(ansi, 1, &size32);
        printf("%s %lu\n", digest, (unsigned long)(DWORD)size32);
      } else {
        printf("- -\n");
      }
    }
    return 0;
  }
  if (wcscmp(argv[2], L"verify") == 0 && argc == 5) {
    char* keys = ReadKeys(argv[4]);
    if (!keys) return 2;
    unsigned long long version = 0;
    int code = verifyList(argv[3], keys, 0, &version);
    printf("%d %llu\n", code, version);
    return 0;
  }
  return 2;
}
