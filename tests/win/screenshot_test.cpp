// Not a test: scripts/screenshots.sh runs it (it is disabled otherwise) to picture the
// main window with a loaded list and the processing window as they show on screen.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "win/window_classes.h"
#include "common/utf8.h"
#include "tests/win/gui_test_support.h"

namespace tarvelo::testing {
namespace {

// Copies the window's rectangle of the screen into a 24-bit BMP file.
bool CaptureWindow(HWND window, const std::string& bmpPath) {
  RECT rect{};
  GetWindowRect(window, &rect);
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  int stride = (width * 3 + 3) & ~3;
  std::vector<char> pixels(static_cast<size_t>(stride) * static_cast<size_t>(height));
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
            DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  FILE* out = _wfopen(Utf8ToWide(bmpPath).c_str(), L"wb");
  if (!out) return false;
  std::fwrite(&file, sizeof(file), 1, out);
  std::fwrite(&info, sizeof(info), 1, out);
  std::fwrite(pixels.data(), 1, pixels.size(), out);
  return std::fclose(out) == 0;
}

void ShowFor(int milliseconds) {
  DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
  while (GetTickCount() < end) {
    PumpPending();
    Sleep(20);
  }
}

using Screenshot = GuiTest;

TEST_F(Screenshot, DISABLED_MainAndProcessingWindows) {
  // Wide: the paths hold Chinese names, which the narrow environment would lose.
  const wchar_t* list = _wgetenv(L"TARVELO_SCREENSHOT_LIST");
  const wchar_t* sources = _wgetenv(L"TARVELO_SCREENSHOT_SOURCES");
  const wchar_t* folder = _wgetenv(L"TARVELO_SCREENSHOT_DIR");
  ASSERT_TRUE(list && sources && folder);
  OpenMain(WideToUtf8(list));
  ShowFor(1500);
  ASSERT_TRUE(CaptureWindow(main, WideToUtf8(folder) + "\\screenshot-main.bmp"));
  // The script hands the sources over as one text, every path ended by CR LF.
  std::string rest = WideToUtf8(sources);
  for (size_t end; (end = rest.find("\r\n")) != std::string::npos; rest.erase(0, end + 2)) {
    state.PendingSources.push_back(rest.substr(0, end));
  }
  port.OpenWindow(WindowId::Processing);
  ShowFor(1500);
  ASSERT_TRUE(CaptureWindow(FindProgramWindow(WindowId::Processing), WideToUtf8(folder) + "\\screenshot-processing.bmp"));
}

}  // namespace
}  // namespace tarvelo::testing
