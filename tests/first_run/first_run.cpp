// What scripts/run shows a newcomer without a screen: starts the program in
// a folder, saves a picture of its Open dialog, picks a file by name there
// as a person would, saves a picture of the message box, prints what the
// box says, and ends with the program's exit status.
//   first_run PROGRAM FOLDER FILE_NAME PICTURE_FOLDER
#include "patience.h"
#include "ui_driver.h"

#include <windows.h>
#include <gdiplus.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kNotShown = 3;  // beyond the program's own statuses
constexpr int kUsage = 2;
constexpr DWORD kPollMs = 100;
constexpr ULONGLONG kPatienceMs = 30000;
constexpr UINT kListViewItemCount = 0x1004;  // LVM_GETITEMCOUNT
// Gdiplus' encoder for PNG files.
constexpr CLSID kPngEncoder = {
    0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

BOOL CALLBACK FindListView(HWND child, LPARAM param) {
  char name[32] = "";
  GetClassNameA(child, name, sizeof name);
  if (std::string(name) != "SysListView32") return TRUE;
  *reinterpret_cast<HWND*>(param) = child;
  return FALSE;
}

// The window's pixels as the screen shows them, or an empty vector.
std::vector<unsigned char> Pixels(HWND window, HBITMAP& bitmap) {
  RECT rect;
  if (GetWindowRect(window, &rect) == 0) return {};
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
  const int rows = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height),
                             pixels.data(), &info, DIB_RGB_COLORS);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (rows != height) pixels.clear();
  return pixels;
}

// A picture counts once two in a row are the same: a window just shown
// may not be painted whole yet.
bool SavePicture(HWND window, const std::wstring& path) {
  std::vector<unsigned char> last;
  HBITMAP bitmap = nullptr;
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    bitmap = nullptr;
    std::vector<unsigned char> pixels = Pixels(window, bitmap);
    if (!pixels.empty() && pixels == last) break;
    if (GetTickCount64() - start >= kPatienceMs * PatienceFactor()) {
      std::fprintf(stderr, "first_run: the window's picture never settled\n");
      if (bitmap != nullptr) DeleteObject(bitmap);
      return false;
    }
    last = std::move(pixels);
    Sleep(kPollMs);
  }
  Gdiplus::Bitmap picture(bitmap, nullptr);
  const bool saved = picture.Save(path.c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
  DeleteObject(bitmap);
  if (!saved) std::fprintf(stderr, "first_run: cannot save %ls\n", path.c_str());
  return saved;
}

// The Open dialog is whole once its list shows the folder's files.
void WaitForFileList(HWND dialog) {
  const ULONGLONG start = GetTickCount64();
  HWND list = nullptr;
  while (GetTickCount64() - start < kPatienceMs * PatienceFactor()) {
    EnumChildWindows(dialog, FindListView, reinterpret_cast<LPARAM>(&list));
    if (list != nullptr && SendMessageW(list, kListViewItemCount, 0, 0) > 0) return;
    Sleep(kPollMs);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: first_run PROGRAM FOLDER FILE_NAME PICTURE_FOLDER\n");
    return kUsage;
  }
  const std::wstring pictures = argv[4];
  Gdiplus::GdiplusStartupInput startup;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &startup, nullptr) != Gdiplus::Ok) {
    std::fprintf(stderr, "first_run: no Gdiplus to save pictures with\n");
    return kNotShown;
  }
  bool pictures_saved = true;
  Session session{argv[1], L"", argv[2], {argv[3]}};
  session.shown = [&](HWND window, const std::string& name) {
    if (name == "dialog") WaitForFileList(window);
    const std::wstring file = name == "dialog" ? L"open-dialog.png" : L"message-box.png";
    pictures_saved = SavePicture(window, pictures + L"\\" + file) && pictures_saved;
  };
  const SessionReport report = UseProgram(session);
  Gdiplus::GdiplusShutdown(token);
  for (const std::string& problem : report.problems) {
    std::fprintf(stderr, "first_run: %s\n", problem.c_str());
  }
  if (!report.started) {
    std::fprintf(stderr, "first_run: the program did not start: %s\n",
                 report.start_error.c_str());
  }
  if (report.started && !report.dialog_shown) {
    std::fprintf(stderr, "first_run: the program showed no Open dialog\n");
  }
  for (const MessageBoxView& box : report.boxes) {
    std::printf("%s: %s\n", box.caption.c_str(), box.text.c_str());
  }
  if (!report.ended || report.boxes.empty() || !pictures_saved ||
      !report.problems.empty()) {
    return kNotShown;
  }
  return static_cast<int>(report.exit_code);
}
