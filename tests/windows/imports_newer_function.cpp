// What the shipped-executable check must refuse: a program that imports a
// function Windows XP lacks. GetTickCount64 came with Vista.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return static_cast<int>(GetTickCount64() % 2);
}
