// Drives the setup wizard from outside, as a user would, for the end-to-end
// tests: finds its window and message boxes, reads their controls, presses
// buttons and keys, and takes screenshots. One command per run:
//
//   desktop-wait [seconds]       wait for the session's desktop window: Wine is
//                                up (after wineserver -k or wineboot -r)
//   form-wait [seconds]          wait for the wizard window to be shown
//   windows                      print the visible top-level windows
//   form-dump                    print every control: name, text, state, place,
//                                then "checked" for a checked box and
//                                "focused" for the keyboard focus
//   press NAME                   click Button1..Button4 or Back1 (its click's
//                                notification, see Click)
//   check NAME                   check the box NAME (Accept1, Run1) as a
//                                click does; uncheck NAME the other way
//   text NAME                    print the whole text of a control
//   key return|escape|tab|space  a key press at the wizard's keyboard focus
//   select INDEX                 choose an entry of the application list
//   settext NAME TEXT            replace the text of a control (Edit1)
//   box-wait CAPTION [seconds]   wait for a message box; print its text
//   box-answer CAPTION yes|no|ok|retry|cancel [seconds]
//                                press a button of that message box and wait
//                                until the box is gone
//   shot FILE.bmp [NAME]         save the wizard window, frame included; with
//                                NAME, as soon as that control is shown
//   short-path PATH              print the short (8.3) form of an existing path
//   run COMMAND_LINE [seconds]   start a program, wait for it and print its
//                                full exit status (a Unix parent of Wine
//                                sees only the low 8 bits)
//
// Waits without a number of seconds last kDefaultSeconds: long enough for a
// loaded machine, and each ends as soon as what it waits for comes. A wait
// that fails names what it waited for and the windows shown instead.
//
// Exit status 0 on success, 1 when the window or control is not there in
// time, 2 for a wrong command line.
#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/control_ids.h"
#include "platform/win32/scoped_win.h"

namespace {

constexpr double kDefaultSeconds = 300;

struct NamedControl {
  int id;
  const char* name;
};

// The wizard's controls, in the order of the dump.
const NamedControl kControls[] = {
    {kLabel1, "Label1"},   {kGauge1, "Gauge1"},   {kButton1, "Button1"}, {kEdit1, "Edit1"},
    {kChoice1, "Choice1"}, {kButton2, "Button2"}, {kButton3, "Button3"}, {kButton4, "Button4"},
    {kLicense1, "License1"}, {kAccept1, "Accept1"}, {kBack1, "Back1"},   {kRun1, "Run1"},
    {kDesktopBox, "DesktopBox"},
};

// The panel along the window's bottom edge, which holds most controls.
HWND PanelOf(HWND form) { return FindWindowExA(form, nullptr, "TSetupPanel", nullptr); }

// A control of the panel, or of the window itself (the license text).
HWND ControlById(HWND form, int id) {
  HWND panel = PanelOf(form);
  HWND control = panel ? GetDlgItem(panel, id) : nullptr;
  return control ? control : GetDlgItem(form, id);
}

// Every failing command says why on stderr: a test that stops on it then
// shows the reason instead of a bare status.
int Failure(int status, const std::string& why) {
  std::fprintf(stderr, "wizard_driver: %s\n", why.c_str());
  return status;
}

int Usage() { return Failure(2, "wrong command line (see the comment at the top)"); }

HWND FindVisibleWindow(const char* cls, const char* title) {
  HWND window = FindWindowA(cls, title);
  return window && IsWindowVisible(window) ? window : nullptr;
}

HWND WaitWindow(const char* cls, const char* title, double seconds) {
  for (DWORD start = GetTickCount();;) {
    if (HWND window = FindVisibleWindow(cls, title)) return window;
    if (GetTickCount() - start > seconds * 1000) return nullptr;
    Sleep(100);
  }
}

std::string SecondsText(double seconds) { return std::to_string(static_cast<int>(seconds)) + " s"; }

HWND Form() { return FindVisibleWindow(kFormClassName, nullptr); }

HWND ControlByName(HWND form, const char* name) {
  for (const NamedControl& control : kControls) {
    if (std::strcmp(control.name, name) == 0) return ControlById(form, control.id);
  }
  return nullptr;
}

HWND FocusOf(HWND form) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  DWORD thread = GetWindowThreadProcessId(form, nullptr);
  return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

std::string Text(HWND window) {
  char buffer[4096] = "";
  SendMessageA(window, WM_GETTEXT, sizeof(buffer), reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

BOOL CALLBACK AddShownWindow(HWND window, LPARAM list) {
  if (!IsWindowVisible(window)) return TRUE;
  char cls[256] = "", title[256] = "";
  GetClassNameA(window, cls, sizeof(cls));
  // Read without a message: the window's program may hang.
  GetWindowTextA(window, title, sizeof(title));
  auto* shown = reinterpret_cast<std::string*>(list);
  *shown += std::string(shown->empty() ? "" : ", ") + cls + " \"" + title + "\"";
  return TRUE;
}

// The visible top-level windows, for the message of a wait that failed.
std::string ShownWindows() {
  std::string shown;
  EnumWindows(AddShownWindow, reinterpret_cast<LPARAM>(&shown));
  return shown.empty() ? "no visible window" : "visible windows: " + shown;
}

// The whole text of a control, however long.
std::string FullText(HWND window) {
  const LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const LRESULT got =
      SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<size_t>(got));
  return text;
}

int FormDump(HWND form) {
  HWND focus = FocusOf(form);
  RECT client;
  GetClientRect(form, &client);
  std::printf("Form \"%s\" client %ldx%ld\n", Text(form).c_str(), client.right, client.bottom);
  HWND panel = PanelOf(form);
  RECT panel_rect;
  GetWindowRect(panel, &panel_rect);
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&panel_rect), 2);
  std::printf("Panel1 at %ld,%ld size %ldx%ld\n", panel_rect.left, panel_rect.top,
              panel_rect.right - panel_rect.left, panel_rect.bottom - panel_rect.top);
  for (const NamedControl& control : kControls) {
    HWND window = ControlById(form, control.id);
    if (!window) continue;
    RECT rect;
    GetWindowRect(window, &rect);
    // Places are the panel's, also for the license text above it.
    MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&rect), 2);
    std::string text = control.id == kGauge1
                           ? std::to_string(SendMessageA(window, kGaugeGetPosition, 0, 0))
                           : Text(window);
    if (control.id == kChoice1) {
      LRESULT chosen = SendMessageA(window, CB_GETCURSEL, 0, 0);
      text = "#" + std::to_string(chosen) + " " + text;
    }
    // One line a control: the license text by its first line only.
    text = text.substr(0, text.find_first_of("\r\n"));
    // The desktop box shows its check mark before its text.
    if (control.id == kDesktopBox) {
      const bool ticked = SendMessageA(window, BM_GETCHECK, 0, 0) == BST_CHECKED;
      text = (ticked ? "[x] " : "[ ] ") + text;
    }
    const bool checked = (control.id == kAccept1 || control.id == kRun1) &&
                         SendMessageA(window, BM_GETCHECK, 0, 0) == BST_CHECKED;
    std::printf("%s \"%s\" %s %s at %ld,%ld size %ldx%ld%s%s\n", control.name, text.c_str(),
                IsWindowVisible(window) ? "visible" : "hidden",
                IsWindowEnabled(window) ? "enabled" : "disabled", rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, checked ? " checked" : "",
                window == focus ? " focused" : "");
  }
  return 0;
}

int PressKey(HWND form, const char* key) {
  WORD vk = std::strcmp(key, "return") == 0   ? VK_RETURN
            : std::strcmp(key, "escape") == 0 ? VK_ESCAPE
            : std::strcmp(key, "tab") == 0    ? VK_TAB
            : std::strcmp(key, "space") == 0  ? VK_SPACE
                                              : 0;
  if (!vk) return Failure(2, std::string("no key called ") + key);
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  DWORD thread = GetWindowThreadProcessId(form, nullptr);
  HWND target = GetGUIThreadInfo(thread, &info) && info.hwndFocus ? info.hwndFocus : form;
  PostMessageA(target, WM_KEYDOWN, vk, 1);
  PostMessageA(target, WM_KEYUP, vk, 1 | (3u << 30));
  return 0;
}

// The message text of a message box: its static control without an ID.
std::string BoxText(HWND box) {
  HWND text = GetDlgItem(box, 0xFFFF);
  return text ? Text(text) : "";
}

// What a click on a button tells its parent, posted there directly. A faked
// mouse click (BM_CLICK) is now and then lost on a loaded machine: the
// button must keep the mouse capture from its press to its release, and a
// window that is not yet active may not get it. The wizard and the message
// box act on this notification alone, and the wizard ignores it for a
// hidden or disabled button as it would the click.
void Click(HWND button) {
  PostMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

// Presses the button and waits for the box to go, so that the next command
// (a key, another box) never reaches the box just answered.
int BoxAnswer(const char* caption, const char* answer, double seconds) {
  HWND box = WaitWindow("#32770", caption, seconds);
  if (!box) {
    return Failure(1, std::string("no message box \"") + caption + "\" to answer within " +
                          SecondsText(seconds) + "; " + ShownWindows());
  }
  const struct {
    const char* name;
    int id;
  } buttons[] = {{"yes", IDYES}, {"no", IDNO}, {"retry", IDRETRY}, {"cancel", IDCANCEL}};
  int id = IDOK;
  for (const auto& button : buttons) {
    if (std::strcmp(answer, button.name) == 0) id = button.id;
  }
  HWND button = GetDlgItem(box, id);
  if (!button) return Failure(1, std::string("the message box has no button ") + answer);
  Click(button);
  for (DWORD start = GetTickCount(); IsWindow(box) && IsWindowVisible(box); Sleep(100)) {
    if (GetTickCount() - start > seconds * 1000) {
      return Failure(1, std::string("the message box \"") + caption + "\" is still shown " +
                            SecondsText(seconds) + " after pressing " + answer);
    }
  }
  return 0;
}

// The session's desktop: in a prefix with a virtual desktop, its window
// belongs to Wine's explorer, which a restarted session starts anew.
int DesktopWait(double seconds) {
  for (DWORD start = GetTickCount();; Sleep(100)) {
    RECT rect{};
    HWND desktop = GetDesktopWindow();
    if (desktop && GetWindowRect(desktop, &rect) && rect.right > rect.left) return 0;
    if (GetTickCount() - start > seconds * 1000) {
      return Failure(1, "no desktop window within " + SecondsText(seconds));
    }
  }
}

bool SaveBitmap(HBITMAP bitmap, HDC dc, int width, int height, const char* path) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  int stride = ((width * 3 + 3) / 4) * 4;
  std::string pixels(static_cast<size_t>(stride) * height, '\0');
  GetDIBits(dc, bitmap, 0, height, &pixels[0], reinterpret_cast<BITMAPINFO*>(&header),
            DIB_RGB_COLORS);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(header);
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  std::fwrite(&file, sizeof(file), 1, out);
  std::fwrite(&header, sizeof(header), 1, out);
  std::fwrite(pixels.data(), 1, pixels.size(), out);
  return std::fclose(out) == 0;
}

int Shot(HWND form, const char* path) {
  RECT rect;
  GetWindowRect(form, &rect);
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  ScopedWindowDC screen(nullptr);
  ScopedMemoryDC memory(CreateCompatibleDC(screen.get()));
  ScopedBitmap bitmap(CreateCompatibleBitmap(screen.get(), width, height));
  {
    ScopedSelectObject select_bitmap(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen.get(), rect.left, rect.top, SRCCOPY);
  }
  return SaveBitmap(bitmap, memory, width, height, path)
             ? 0
             : Failure(1, std::string("cannot write ") + path);
}

double Seconds(int argc, char** argv, int index) {
  return argc > index ? std::atof(argv[index]) : kDefaultSeconds;
}

// Argument index of the driver's own command line, read wide: a name
// outside the ANSI code page reaches the program it runs whole, as it would
// from Explorer, instead of as the '?'s of argv.
std::wstring WideArgument(int index) {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::wstring arg = args && index < count ? args[index] : L"";
  LocalFree(args);
  return arg;
}

// Starts the process of line. Wine fails a start with ERROR_INTERNAL_ERROR
// when the new process dies in its own loader, before any code of the
// program runs; that happened once in a run of the whole end-to-end suite
// beside two compile jobs, so such a start is tried again, a few times.
bool StartProcess(std::wstring& line, PROCESS_INFORMATION* process) {
  constexpr int kTries = 3;
  for (int attempt = 1;; ++attempt) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       process)) {
      return true;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || attempt == kTries) {
      std::fprintf(stderr, "cannot start %ls: error %lu\n", line.c_str(), error);
      return false;
    }
    std::fprintf(stderr, "starting %ls failed in the loader (error %lu); trying again\n",
                 line.c_str(), error);
    Sleep(500);
  }
}

int RunAndWait(std::wstring line, double seconds) {
  PROCESS_INFORMATION process{};
  if (!StartProcess(line, &process)) return 1;
  CloseHandle(process.hThread);
  DWORD waited = WaitForSingleObject(process.hProcess, static_cast<DWORD>(seconds * 1000));
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  if (waited != WAIT_OBJECT_0) {
    std::fprintf(stderr, "%ls did not end within %.0f s\n", line.c_str(), seconds);
    return 1;
  }
  std::printf("%lu\n", status);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "desktop-wait") return DesktopWait(Seconds(argc, argv, 2));
  if (command == "windows") {
    std::printf("%s\n", ShownWindows().c_str());
    return 0;
  }
  if (command == "form-wait") {
    const double seconds = Seconds(argc, argv, 2);
    return WaitWindow(kFormClassName, nullptr, seconds)
               ? 0
               : Failure(1, "the wizard window was not shown within " + SecondsText(seconds) +
                                "; " + ShownWindows());
  }
  if (command == "box-wait") {
    if (argc < 3) return Usage();
    const double seconds = Seconds(argc, argv, 3);
    HWND box = WaitWindow("#32770", argv[2], seconds);
    if (!box) {
      return Failure(1, std::string("no message box \"") + argv[2] + "\" within " +
                            SecondsText(seconds) + "; " + ShownWindows());
    }
    std::printf("%s\n", BoxText(box).c_str());
    return 0;
  }
  if (command == "box-answer") {
    return argc < 4 ? Usage() : BoxAnswer(argv[2], argv[3], Seconds(argc, argv, 4));
  }
  if (command == "short-path") {
    if (argc < 3) return Usage();
    const std::wstring path = WideArgument(2);
    wchar_t short_path[MAX_PATH * 4];
    DWORD n = GetShortPathNameW(path.c_str(), short_path, MAX_PATH * 4);
    if (n == 0 || n >= MAX_PATH * 4) return Failure(1, "no short form of " + std::string(argv[2]));
    std::printf("%ls\n", short_path);
    return 0;
  }
  if (command == "run") {
    return argc < 3 ? Usage() : RunAndWait(WideArgument(2), argc > 3 ? std::atof(argv[3]) : 3600);
  }

  HWND form = Form();
  if (!form) return Failure(1, "the wizard window is not shown");
  if (command == "form-dump") return FormDump(form);
  if (command == "key") return argc < 3 ? Usage() : PressKey(form, argv[2]);
  if (command == "shot") {
    if (argc < 3) return Usage();
    if (argc > 3) {
      HWND control = ControlByName(form, argv[3]);
      if (!control) return Failure(2, std::string("no control ") + argv[3]);
      // Polled closely: a fast page may last less than a second.
      for (DWORD start = GetTickCount(); !IsWindowVisible(control); Sleep(5)) {
        if (GetTickCount() - start > kDefaultSeconds * 1000) {
          return Failure(1, std::string(argv[3]) + " was not shown within " +
                                SecondsText(kDefaultSeconds));
        }
      }
      Sleep(50);  // let it paint
    }
    return Shot(form, argv[2]);
  }
  if (command == "text") {
    HWND control = argc < 3 ? nullptr : ControlByName(form, argv[2]);
    if (!control) return argc < 3 ? Usage() : Failure(1, std::string("no control ") + argv[2]);
    const std::string text = FullText(control);
    // The bytes as the control holds them: no CR added before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (command == "check" || command == "uncheck") {
    HWND control = argc < 3 ? nullptr : ControlByName(form, argv[2]);
    if (!control) return argc < 3 ? Usage() : Failure(1, std::string("no control ") + argv[2]);
    SendMessageA(control, BM_SETCHECK, command == "check" ? BST_CHECKED : BST_UNCHECKED, 0);
    Click(control);
    return 0;
  }
  if (command == "press" || command == "settext" || command == "select") {
    if (argc < 3) return Usage();
    const char* name = command == "select" ? "Choice1" : argv[2];
    HWND control = ControlByName(form, name);
    if (!control) return Failure(1, std::string("no control ") + name);
    if (command == "press") Click(control);
    if (command == "select") SendMessageA(control, CB_SETCURSEL, std::atoi(argv[2]), 0);
    if (command == "settext") {
      if (argc < 4) return Usage();
      SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[3]));
    }
    return 0;
  }
  return Usage();
}
