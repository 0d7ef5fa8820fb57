// Corvan.exe of the Windows sample distribution: a small viewer that says it
// is a sample and shows the picture of the day (Image0.jpg on Sunday to
// Image6.jpg on Saturday, beside it) through the imaging library installed
// in its System folder. Once the picture is on the screen it writes one line
// to its standard output, "Corvan.exe: shown <file> <width>x<height> at
// <x>,<y>" (the picture's place on the screen), for whoever started it.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "viewer/ImageLibrary.h"

namespace {

constexpr wchar_t kClassName[] = L"CorvalenSampleViewer";
constexpr wchar_t kTitle[] = L"Corvalen 2.20 サンプル ビューア";
constexpr wchar_t kSampleNote[] = L"これは Corvalen 2.20 のサンプルのビューアです（製品ではありません）。";
constexpr wchar_t kNoPicture[] = L"今日の絵を表示できません。";
constexpr int kMargin = 8;
constexpr int kNoteHeight = 28;

struct Viewer {
  std::wstring folder;  // the viewer's own folder, with a trailing backslash
  char pictureName[16] = {};
  viewer::Picture picture;  // drawn by the library, empty when it could not be
  HFONT font = nullptr;
  bool reported = false;
};

Viewer* TheViewer(HWND window) { return reinterpret_cast<Viewer*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

std::wstring OwnFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L".\\";
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

void Paint(HWND window, Viewer& viewer) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  HGDIOBJ oldFont = SelectObject(dc, viewer.font);
  SetBkMode(dc, TRANSPARENT);
  RECT client;
  GetClientRect(window, &client);
  RECT note{kMargin, 0, client.right - kMargin, kNoteHeight};
  DrawTextW(dc, kSampleNote, -1, &note, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  const int top = kNoteHeight;
  if (viewer.picture.ok()) {
    viewer.picture.Draw(dc, kMargin, top);
  } else {
    RECT text{kMargin, top, client.right - kMargin, client.bottom};
    DrawTextW(dc, kNoPicture, -1, &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  }
  SelectObject(dc, oldFont);
  EndPaint(window, &paint);

  if (!viewer.reported) {
    viewer.reported = true;
    POINT at{kMargin, top};
    ClientToScreen(window, &at);
    if (viewer.picture.ok()) {
      std::printf("Corvan.exe: shown %s %dx%d at %ld,%ld\n", viewer.pictureName, viewer.picture.width(),
                  viewer.picture.height(), at.x, at.y);
    } else {
      std::printf("Corvan.exe: not shown %s\n", viewer.pictureName);
    }
    std::fflush(stdout);
  }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      return 0;
    }
    case WM_PAINT:
      if (Viewer* viewer = TheViewer(window)) {
        Paint(window, *viewer);
        return 0;
      }
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int show) {
  Viewer viewer;
  viewer.folder = OwnFolder();
  // The pictures lie beside the viewer and are named without a folder, as
  // the library takes its names in the ANSI code page.
  SetCurrentDirectoryW(viewer.folder.c_str());
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::snprintf(viewer.pictureName, sizeof viewer.pictureName, "Image%u.jpg", now.wDayOfWeek % 7u);

  viewer::ImageLibrary library(viewer.folder + L"System\\");
  viewer.picture = library.Load(viewer.pictureName);

  viewer.font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, VARIABLE_PITCH | FF_SWISS,
                            L"ＭＳ Ｐゴシック");

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  if (RegisterClassExW(&windowClass) == 0) return 1;

  // Room for the note and the picture at its natural size (or a modest
  // window for the message that it cannot be shown).
  const int pictureWidth = viewer.picture.ok() ? viewer.picture.width() : 480;
  const int pictureHeight = viewer.picture.ok() ? viewer.picture.height() : 120;
  RECT frame{0, 0, pictureWidth + 2 * kMargin, kNoteHeight + pictureHeight + kMargin};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  HWND window = CreateWindowExW(0, kClassName, kTitle, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                                &viewer);
  if (window == nullptr) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (viewer.font != nullptr) DeleteObject(viewer.font);
  return 0;
}
