/*
 * Starts a program in one of two ways, after checking that its path names an existing file and not
 * a directory. An elevated process first walks COM interfaces from the shell's window list to the
 * desktop view's scripting object and calls ShellExecute on that. If the process is not elevated,
 * or a step of that walk or the call itself fails, ShellExecuteExW starts the program from this
 * process. Both ways use the same wide copies of the path and folder, and only a failure of the
 * direct start is raised with the system's message.
 */
#include "platform/win32/start_program_win32.h"

#include <windows.h>
#include <exdisp.h>
#include <servprov.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlobj.h>

#include <vector>

#include "platform/errors.h"
#include "platform/win32/code_page.h"
#include "platform/win32/scoped_win.h"

namespace {

// A token that cannot be opened or queried counts as not elevated, which sends the caller to the
// direct start.
bool RunsElevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool elevated =
      GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
      elevation.TokenIsElevated;
  CloseHandle(token);
  return elevated;
}

// A BSTR, freed when the scope ends.
class ScopedBstr {
 public:
  explicit ScopedBstr(const wchar_t* text) : text_(SysAllocString(text)) {}
  ~ScopedBstr() { SysFreeString(text_); }
  // A copy would free the same string twice.
  ScopedBstr(const ScopedBstr&) = delete;
  ScopedBstr& operator=(const ScopedBstr&) = delete;
  BSTR get() const { return text_; }

 private:
  BSTR text_;
};

// The VARIANT only borrows text: calling VariantClear on it would free a string that its
// ScopedBstr frees again.
VARIANT StringVariant(BSTR text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text;
  return v;
}

// The scripting object of the desktop's shell view, or false when any step
// of the way there is missing.
bool DesktopShellDispatch(ComRef<IShellDispatch2>& shell) {
  ComRef<IShellWindows> windows;
  if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                              windows.out_void()))) {
    return false;
  }
  VARIANT desktop_location;
  VariantInit(&desktop_location);
  desktop_location.vt = VT_I4;
  desktop_location.lVal = CSIDL_DESKTOP;
  // Left as VT_EMPTY by VariantInit, which here means that no root folder is given.
  VARIANT no_root;
  VariantInit(&no_root);
  long desktop_window = 0;
  ComRef<IDispatch> desktop;
  // Compared with S_OK because S_FALSE, the answer when no window matches, would pass SUCCEEDED.
  // SWFO_NEEDDISPATCH asks for the window's IDispatch, which the next steps start from.
  if (windows->FindWindowSW(&desktop_location, &no_root, SWC_DESKTOP, &desktop_window,
                            SWFO_NEEDDISPATCH, desktop.out()) != S_OK ||
      !desktop.get()) {
    return false;
  }
  ComRef<IServiceProvider> services;
  ComRef<IShellBrowser> browser;
  ComRef<IShellView> view;
  ComRef<IDispatch> background;
  ComRef<IShellFolderViewDual> folder_view;
  ComRef<IDispatch> application;
  // Each step uses the interface that the one before it delivered, so the chain must keep this
  // order; && stops it at the first failure.
  return SUCCEEDED(desktop->QueryInterface(IID_IServiceProvider, services.out_void())) &&
         SUCCEEDED(
             services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.out_void())) &&
         SUCCEEDED(browser->QueryActiveShellView(view.out())) && view.get() &&
         SUCCEEDED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.out_void())) &&
         SUCCEEDED(background->QueryInterface(IID_IShellFolderViewDual, folder_view.out_void())) &&
         SUCCEEDED(folder_view->get_Application(application.out())) && application.get() &&
         SUCCEEDED(application->QueryInterface(IID_IShellDispatch2, shell.out_void()));
}

bool StartThroughDesktopShell(const wchar_t* path, const wchar_t* folder) {
  const HRESULT com = CoInitialize(nullptr);
  bool started = false;
  {
    // Declared in an inner block so that the reference is gone before CoUninitialize runs below.
    ComRef<IShellDispatch2> shell;
    if (DesktopShellDispatch(shell)) {
      ScopedBstr file(path), directory(folder), verb(L"open");
      VARIANT no_arguments;
      VariantInit(&no_arguments);
      VARIANT show;
      VariantInit(&show);
      show.vt = VT_I4;
      show.lVal = SW_SHOWNORMAL;
      // Success means only that the shell accepted the call. The empty variant stands for no
      // arguments.
      started =
          SUCCEEDED(shell->ShellExecute(file.get(), no_arguments, StringVariant(directory.get()),
                                        StringVariant(verb.get()), show));
    }
  }
  // S_FALSE, for a thread that already had COM, also needs its matching CoUninitialize; a failed
  // CoInitialize, such as a mode mismatch, must not get one.
  if (SUCCEEDED(com)) CoUninitialize();
  return started;
}

std::string SystemMessage(DWORD error) {
  char* text = nullptr;
  // With ALLOCATE_BUFFER the function stores a pointer to its own buffer in text, hence the cast;
  // LocalFree releases it. IGNORE_INSERTS leaves placeholders such as %1 alone, as no arguments
  // are passed for them.
  FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = text ? text : "error " + std::to_string(error);
  LocalFree(text);
  // Turns "Access is denied.\r\n" into "Access is denied", so that it can end the caller's
  // sentence.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == '.' || message.back() == ' ')) {
    message.pop_back();
  }
  return message;
}

}  // namespace

bool StartInstalledProgram(const std::string& path, const std::string& folder) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    Throw<Exception>("Cannot start " + path + ": the file is not there");
  }
  const std::vector<wchar_t> wide_path = ToWide(path, CP_ACP);
  const std::vector<wchar_t> wide_folder = ToWide(folder, CP_ACP);
  // RunsElevated is asked first, so a process without elevation never touches the desktop's shell.
  if (RunsElevated() && StartThroughDesktopShell(wide_path.data(), wide_folder.data())) return true;
  SHELLEXECUTEINFOW start{};
  start.cbSize = sizeof start;
  // Errors come back here instead of in the shell's own message box.
  start.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  // These pointers lead into the vectors above, which must outlive the call.
  start.lpFile = wide_path.data();
  start.lpDirectory = wide_folder.data();
  start.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&start)) {
    Throw<Exception>("Cannot start " + path + ": " + SystemMessage(GetLastError()));
  }
  return false;
}
