// A Wine program that only waits until it is ended: the user's own program
// in the prefix (the installed viewer, say), or one a module starts. It
// creates the file it is given once it runs, so the caller knows it has met
// the prefix's Wine server.
//   Waits.exe MARKER_FILE   (a Windows path)
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  HANDLE marker = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(marker);
  for (;;) Sleep(INFINITE);
}
