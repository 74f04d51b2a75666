// Joins the session's desktop and stays until the session ends, as a
// desktop's own programs do; says "ready" on standard output once it has
// joined. Without it Wine closes the desktop, and its explorer.exe, each
// time the last program with a window ends, and starts it anew for the
// next: a tenth of a second each time, and now and then ten seconds more,
// when two programs start it at once.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  GetDesktopWindow();
  constexpr char kReady[] = "ready\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), kReady, sizeof kReady - 1,
            &written, nullptr);
  Sleep(INFINITE);
  return 0;
}
