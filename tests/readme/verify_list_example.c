/* The README's C example for checking a list with VF_VerifyList, compiled as a reader
   would copy it (the build extracts it into readme_verify_list.inc) and run under Wine
   against VF.dll's x86_64 twin, with lists the tests signed put where the example looks.
   Usage: readme_verify_list_example VF.dll FOLDER_OF_SIGNED_LISTS */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

static char* ReadText(const char* path) {
  FILE* file = fopen(path, "rb");
  if (!file) return NULL;
  char* text = calloc(1, 65536);
  if (text && fread(text, 1, 65535, file) == 0) text[0] = '\0';
  fclose(file);
  return text;
}

static int Example(HMODULE vf, const char* trustedKeys, unsigned long long lastApplied) {
#include "readme_verify_list.inc"
  (void)version;
  return code;
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HMODULE vf = LoadLibraryA(argv[1]);
  char keysPath[MAX_PATH];
  snprintf(keysPath, sizeof keysPath, "%s/trusted.pub", argv[2]);
  char* keys = ReadText(keysPath);
  if (!vf || !keys) return 2;
  /* The example reads C:\Game\update\UpdateList.xml: each signed list goes there in turn. */
  const struct {
    const char* list;
    unsigned long long lastApplied;
    int code;
  } cases[] = {{"good.xml", 5, 0}, {"good.xml", 6, 8}, {"changed-list.xml", 0, 5}};
  int failed = 0;
  CreateDirectoryA("C:\\Game", NULL);
  CreateDirectoryA("C:\\Game\\update", NULL);
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    char from[MAX_PATH], signature[MAX_PATH];
    snprintf(from, sizeof from, "%s/%s", argv[2], cases[i].list);
    snprintf(signature, sizeof signature, "%s.minisig", from);
    if (!CopyFileA(from, "C:\\Game\\update\\UpdateList.xml", FALSE) ||
        !CopyFileA(signature, "C:\\Game\\update\\UpdateList.xml.minisig", FALSE)) {
      fprintf(stderr, "cannot put %s in place\n", from);
      return 2;
    }
    int code = Example(vf, keys, cases[i].lastApplied);
    if (code != cases[i].code) {
      fprintf(stderr, "%s after version %llu: the example got %d, expected %d\n", cases[i].list,
              cases[i].lastApplied, code, cases[i].code);
      ++failed;
    }
  }
  DeleteFileA("C:\\Game\\update\\UpdateList.xml");
  DeleteFileA("C:\\Game\\update\\UpdateList.xml.minisig");
  printf("%d passed, %d failed\n", (int)(sizeof cases / sizeof cases[0]) - failed, failed);
  return failed == 0 ? 0 : 1;
}
