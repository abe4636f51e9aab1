#include "app/main_form_win32.h"

#include <commctrl.h>

#include <exception>
#include <memory>
#include <vector>

#include "app/control_ids.h"
#include "app/destination.h"
#include "app/downgrade.h"
#include "app/exit_status.h"
#include "app/gauge_win32.h"
#include "app/install_result.h"
#include "app/license_text.h"
#include "app/self_delete.h"
#include "app/silent_setup.h"
#include "app/uninstaller.h"
#include "app/wizard_layout.h"
#include "install/earlier_installation.h"
#include "platform/env.h"
#include "platform/errors.h"
#include "platform/in_use.h"
#include "platform/shell.h"
#include "platform/win32/code_page.h"
#include "platform/win32/scoped_win.h"
#include "platform/win32/start_program_win32.h"
#include "sys/path_utils.h"
#include "sys/string_utils.h"

LRESULT CALLBACK FormProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK PanelProc(HWND panel, UINT msg, WPARAM wparam, LPARAM lparam);

namespace {

constexpr char kApplicationTitle[] = "Setup";
constexpr char kPanelClass[] = "TSetupPanel";

constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTimerInterval = 500;

// The desktop box's row, added below the buttons only while it shows, so
// that the window of an application without desktop shortcuts keeps the
// design.
constexpr int kDesktopRowHeight = 20;
constexpr COLORREF kSilver = RGB(192, 192, 192);
// The room the license page adds above the panel: the text box and a margin
// below it.
constexpr int kLicenseHeight = 160;
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

TSetupForm* FormOf(HWND window) {
  return reinterpret_cast<TSetupForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

bool IsShown(HWND control) { return control && IsWindowVisible(control); }

void RegisterClasses(HINSTANCE instance, HBRUSH silver) {
  WNDCLASSA form{};
  form.lpfnWndProc = FormProc;
  form.hInstance = instance;
  form.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // The program's own icon, resource 1 (app/resources); the system's
  // generic one where the program carries none.
  form.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  if (!form.hIcon) form.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  form.hbrBackground = silver;
  form.lpszClassName = kFormClassName;
  RegisterClassA(&form);

  WNDCLASSA panel = form;
  panel.lpfnWndProc = PanelProc;
  panel.hIcon = nullptr;
  panel.lpszClassName = kPanelClass;
  RegisterClassA(&panel);

  RegisterGaugeClass(instance);
}

std::string WindowText(HWND window) {
  int length = GetWindowTextLengthA(window);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int got = GetWindowTextA(window, &text[0], length + 1);
  text.resize(static_cast<size_t>(got));
  return text;
}

}  // namespace

// --- The window procedures: they route messages to the form object. ---

LRESULT CALLBACK FormProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
    auto* form = static_cast<TSetupForm*>(create->lpCreateParams);
    form->handle_.reset(window);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  TSetupForm* form = FormOf(window);
  if (!form) return DefWindowProcA(window, msg, wparam, lparam);
  return form->HandleMessage(msg, wparam, lparam);
}

// The panel passes what its controls report on to the form.
LRESULT CALLBACK PanelProc(HWND panel, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return SendMessageA(GetParent(panel), msg, wparam, lparam);
  }
  return DefWindowProcA(panel, msg, wparam, lparam);
}

TSetupForm::TSetupForm(const RunOptions& options, RunTrace& trace)
    : options_(options), trace_(trace) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  // The manifest asks for Common Controls 6, whose buttons, edit fields and
  // lists exist only once registered here. Older versions know no
  // ICC_STANDARD_CLASSES and refuse it; their classes are there anyway.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  silver_.reset(CreateSolidBrush(kSilver));
  // The font is given in pixels, so the layout does not follow the system's
  // font size.
  // The layout is designed at 96 DPI; the program is DPI aware (its
  // manifest says so), so it scales the layout itself to the screen's DPI.
  {
    ScopedWindowDC screen(nullptr);
    dpi_ = GetDeviceCaps(screen.get(), LOGPIXELSY);
  }
  if (dpi_ <= 0) dpi_ = 96;
  font_.reset(CreateFontA(Scaled(-11), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif"));
  RegisterClasses(instance, silver_);

  RECT outer = {0, 0, Scaled(kClientWidth), Scaled(kClientHeight)};
  AdjustWindowRectEx(&outer, kFormStyle, FALSE, WS_EX_CONTROLPARENT);
  CreateWindowExA(WS_EX_CONTROLPARENT, kFormClassName, kApplicationTitle, kFormStyle, CW_USEDEFAULT,
                  CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr,
                  nullptr, instance, this);
  CreateControls();
  FormResize();
  try {
    FormCreate();
  } catch (const UsageError& error) {
    EndWithFailure(error.what(), kExitBadUsage);
  } catch (const std::exception& error) {
    // An uninstall that failed: report it and end, the wizard is not wanted.
    EndWithFailure(error.what(), kExitFailed);
  }
}

// The window goes first, while everything its last messages may touch is
// still there; the GDI objects follow with the members.
TSetupForm::~TSetupForm() { handle_.reset(); }

HWND TSetupForm::MakeControl(const char* cls, const char* text, DWORD style, int id, int left,
                             int top, int width, int height, HWND parent) {
  DWORD ex_style = 0;
  if (id == kEdit1) ex_style = WS_EX_CLIENTEDGE;
  if (parent == handle_) ex_style |= WS_EX_CONTROLPARENT;
  HWND control = CreateWindowExA(ex_style, cls, text, WS_CHILD | style, Scaled(left), Scaled(top),
                                 Scaled(width), Scaled(height),
                                 parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  return control;
}

// Creation order is tab order: Button1, Edit1 (and the list in its place),
// Button2, Button3 (no tab stop), Button4, the desktop box.
void TSetupForm::CreateControls() {
  Image1 = {Scaled(kLogoMargin), Scaled(kLogoMargin), Scaled(kLogoMargin + 128),
            Scaled(kLogoMargin + 57)};
  Panel1 = MakeControl(kPanelClass, "", WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                       kClientHeight - kPanelHeight, kClientWidth, kPanelHeight, handle_);
  Label1 = MakeControl("STATIC", "-|-", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kLabel1, 16, 5, 10,
                       13, Panel1);
  Gauge1 = MakeControl(kGaugeClass, "", WS_BORDER, kGauge1, 16, 22, 145, 20, Panel1);
  Button1 = MakeControl("BUTTON", "", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, kButton1, 288,
                        24, 75, 25, Panel1);
  Edit1 = MakeControl("EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, kEdit1, 16, 21, 145, 21, Panel1);
  app_choice_ = MakeControl("COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kChoice1,
                            16, 21, 145, 160, Panel1);
  // The closed list is as high as Edit1, whose place it takes.
  SendMessageA(app_choice_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), Scaled(15));
  Button2 = MakeControl("BUTTON", "", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kButton2, 208, 24,
                        75, 25, Panel1);
  Button3 = MakeControl("BUTTON", "..", BS_PUSHBUTTON, kButton3, 168, 24, 17, 17, Panel1);
  Button4 = MakeControl("BUTTON", "", WS_TABSTOP | BS_PUSHBUTTON, kButton4, 16, 24, 75, 25,
                        Panel1);
  desktop_box_ = MakeControl("BUTTON", "", WS_TABSTOP | BS_AUTOCHECKBOX, kDesktopBox, 16,
                             kPanelHeight, 347, 16, Panel1);
  SizeLabelToText();
  CreateOptionalControls();
}

// Hidden until an application asks for them. The tab order on the license
// page runs text, accept box, Next, Cancel, back; on page 4 Finish, run box.
void TSetupForm::CreateOptionalControls() {
  // A child of the window, above the panel: not made by MakeControl, whose
  // children of the window are containers for the dialog keys.
  license_box_ = CreateWindowExA(
      WS_EX_CLIENTEDGE, "EDIT", "",
      WS_CHILD | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 0, 0,
      handle_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLicense1)), GetModuleHandleA(nullptr),
      nullptr);
  SendMessageA(license_box_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  SendMessageA(license_box_, EM_SETLIMITTEXT, 0, 0);  // the largest the box holds
  SetWindowPos(license_box_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  accept_box_ =
      MakeControl("BUTTON", "", WS_TABSTOP | BS_AUTOCHECKBOX, kAccept1, 16, 4, 264, 17, Panel1);
  SetWindowPos(accept_box_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  back_button_ = MakeControl("BUTTON", kBackCaption, WS_TABSTOP | BS_PUSHBUTTON, kBack1, 128, 24,
                             75, 25, Panel1);
  run_box_ =
      MakeControl("BUTTON", "", WS_TABSTOP | BS_AUTOCHECKBOX, kRun1, 16, 28, 264, 17, Panel1);
  PlaceLicenseBox();
}

void TSetupForm::ApplyOptionalControls(const PageView& view) {
  SetCaption(accept_box_, view.accept);
  SetCaption(run_box_, view.run);
  ShowLicenseRoom(view.license_visible);
  const struct {
    HWND control;
    bool shown;
  } visibility[] = {
      {license_box_, view.license_visible},
      {accept_box_, view.accept_visible},
      {back_button_, view.back_visible},
      {run_box_, view.run_visible},
  };
  for (const auto& item : visibility) ShowWindow(item.control, item.shown ? SW_SHOW : SW_HIDE);
}

void TSetupForm::ShowLicenseRoom(bool shown) {
  if (license_room_ == shown) return;
  license_room_ = shown;
  RECT outer;
  GetWindowRect(handle_, &outer);
  const int change = shown ? Scaled(kLicenseHeight) : -Scaled(kLicenseHeight);
  SetWindowPos(handle_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + change,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Between the logo and the panel, with the logo's margins.
void TSetupForm::PlaceLicenseBox() {
  if (!license_box_) return;
  RECT client;
  GetClientRect(handle_, &client);
  SetWindowPos(license_box_, nullptr, Scaled(kLogoMargin),
               client.bottom - Scaled(kPanelHeight + kLicenseHeight),
               client.right - Scaled(2 * kLogoMargin), Scaled(kLicenseHeight - kLogoMargin),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void TSetupForm::SetCaption(HWND control, const std::string& text) {
  SetWindowTextA(control, text.c_str());
  if (control == Label1) SizeLabelToText();
}

void TSetupForm::SizeLabelToText() {
  std::string text = WindowText(Label1);
  SIZE size{0, 0};
  {
    ScopedWindowDC dc(Label1);
    ScopedSelectObject select_font(dc.get(), font_);
    GetTextExtentPoint32A(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
  }
  SetWindowPos(Label1, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
  InvalidateRect(Panel1, nullptr, TRUE);
}

std::string TSetupForm::EditText() const {
  // Read wide: the ANSI text would hold '?' for what the code page lacks.
  const int length = GetWindowTextLengthW(Edit1);
  std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(Edit1, text.data(), length + 1);
  bool fits = true;
  std::string folder = ToAnsiCodePage(text.data(), &fits);
  if (!fits) {
    Throw<Exception>(NotInCodePageMessage("The folder", folder) + "; choose another folder");
  }
  return folder;
}

// Shows the controls of the current page. On page 2 the destination stays
// behind Button4 until dest_revealed.
void TSetupForm::ApplyPage(bool dest_revealed) {
  PageOptions options;
  options.accept = texts_.AcceptText;
  options.accepted = SendMessageA(accept_box_, BM_GETCHECK, 0, 0) == BST_CHECKED;
  if (!Selected.Run.empty()) options.run = ReplaceAll(texts_.RunText, "%", chosen_name_);
  PageView view = ViewOfPage(static_cast<WizardPage>(Page), texts_.LocaleText, Selected.Info.PGroup,
                             dest_revealed, options);
  SetCaption(Label1, view.label);
  SetCaption(Button1, view.button1);
  SetCaption(Button2, view.button2);
  SetCaption(Button4, view.button4);
  EnableWindow(Button1, view.button1_enabled);
  const struct { HWND control; bool shown; } visibility[] = {
      {app_choice_, view.choice_visible}, {Edit1, view.edit_visible},
      {Gauge1, view.gauge_visible},   {Button3, view.browse_visible},
      {Button4, view.button4_visible}, {Button2, view.button2_visible},
  };
  for (const auto& item : visibility) ShowWindow(item.control, item.shown ? SW_SHOW : SW_HIDE);
  ApplyOptionalControls(view);
  ShowDesktopBox(DesktopBoxShown(static_cast<WizardPage>(Page), HasDesktopLinks(Selected)));
  // Keep the keyboard focus on something that can take it.
  HWND focus = GetFocus();
  if (!focus || !IsWindowVisible(focus) || !IsWindowEnabled(focus)) {
    SetFocus(IsWindowEnabled(Button1) ? Button1 : Button2);
  }
}

void TSetupForm::ShowDesktopBox(bool shown) {
  ShowWindow(desktop_box_, shown ? SW_SHOW : SW_HIDE);
  if (shown == desktop_row_) return;
  desktop_row_ = shown;
  RECT outer;
  GetWindowRect(handle_, &outer);
  const int change = Scaled(kDesktopRowHeight) * (shown ? 1 : -1);
  // WM_SIZE moves the panel to the bottom with its new height.
  SetWindowPos(handle_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + change,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int TSetupForm::PanelHeight() const {
  return Scaled(kPanelHeight) + (desktop_row_ ? Scaled(kDesktopRowHeight) : 0);
}

// --- Part of the entry: the run mode, decided once. ---

void TSetupForm::FormCreate() {
  const std::string exe_path = Env::Default().ExePath();
  if (options_.mode != RunMode::kSetup) {
    trace_.Line("Removing the installation recorded in " + options_.log_path);
    RemovalReport report;
    if (!Uninstall(options_.log_path, &report)) {
      trace_.Line(report.cancelled_held ? "Cancelled: files in use."
                                        : "Cancelled: the user answered No.");
      Terminate(kExitCancelled);
      return;
    }
    const RemovalEnd end = EndOfRemoval(report);
    // An installation that stays registered keeps its uninstaller.
    if (end.status != kExitFailed && options_.mode == RunMode::kUninstallByName) {
      ScheduleSelfDelete(report.scope);
    }
    for (const std::string& line : end.trace) trace_.Line(line);
    if (end.status == kExitFailed) ShowErrorBox(end.trace.back().substr(8));
    if (end.status == kExitRestartNeeded) ShowRestartBox(end.trace.back());
    Terminate(end.status);
    return;
  }
  texts_ = ReadSetupIni(ExtractFilePath(exe_path));
  for (const std::string& name : texts_.AppNames) {
    SendMessageA(app_choice_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  // /app chooses the entry shown first; without it, the first.
  const size_t chosen = options_.app.empty() ? 0 : ChooseApplication(texts_.AppNames, options_.app);
  SendMessageA(app_choice_, CB_SETCURSEL, chosen, 0);
  LogoShown = false;
  AppsLoaded = false;
  Page = spChoose;
  ApplyPage();
  idle_handler_set_ = true;
  timer_enabled_ = true;
  SetTimer(handle_, kTimer1, kTimerInterval, nullptr);
  if (options_.ui == UiLevel::kPassive) StartUnattended();
}

void TSetupForm::StartUnattended() {
  Selected = UnattendedItem(options_, ExtractFilePath(Env::Default().ExePath()));
  if (const int refused = RefuseUnattendedDowngrade(options_, Selected, trace_)) {
    return Terminate(refused);
  }
  Page = spFolder;
  SetCaption(Edit1, Selected.Info.Dest);
  trace_.Line("Installing " + Selected.Info.PGroup + " from " + Selected.Info.Arc + " into " +
              Selected.Info.Dest);
  StartInstall(Selected);
}

bool TSetupForm::Uninstall(const std::string& LogPath, RemovalReport* report) {
  return UninstallFromLog(
      LogPath,
      [this](const std::string& name) {
        std::string question = "Uninstall " + name + "?";
        return MessageBoxA(handle_, question.c_str(), "Uninstaller", MB_YESNO | MB_APPLMODAL) ==
               IDYES;
      },
      report,
      [this](const StringList& applications, const StringList& files) {
        return AskRetry(HeldFilesText(applications, files), "Uninstaller");
      });
}

bool TSetupForm::AskRetry(const std::string& text, const char* caption) {
  return MessageBoxA(handle_, text.c_str(), caption,
                     MB_RETRYCANCEL | MB_ICONWARNING | MB_APPLMODAL) == IDRETRY;
}

bool TSetupForm::DowngradeAgreed() {
  const std::string installed = NewerVersionInstalled(Selected);
  if (installed.empty()) return true;
  if (MessageBoxA(handle_, DowngradeQuestion(Selected, installed).c_str(), kApplicationTitle,
                  MB_YESNO | MB_ICONWARNING | MB_APPLMODAL) == IDYES) {
    trace_.Line("Downgrade: the user answered Yes to installing " + Selected.Details.Version +
                " over " + installed + ".");
    return true;
  }
  Terminate(kExitCancelled);
  trace_.Line("Cancelled: the user answered No to installing an older version.");
  return false;
}

bool TSetupForm::HeldFilesLetGo(const AppItem& Item) {
  StringList files = ReadEarlierInstallation(Item.Info.Dest, Item.Info.PGroup).entries;
  files.push_back(JoinPath(Item.Info.Dest, "uninstall.exe"));
  for (;;) {
    const StringList held = HeldAmong(files);
    if (held.empty()) return true;
    if (!AskRetry(HeldFilesText(ApplicationsHolding(held), held), kApplicationTitle)) return false;
  }
}

void TSetupForm::ShowRestartBox(const std::string& text) {
  HWND owner = IsWindowVisible(handle_) ? handle_.get() : nullptr;
  MessageBoxA(owner, text.c_str(), kApplicationTitle, MB_OK | MB_ICONINFORMATION);
}

// --- The wizard's handlers. ---

void TSetupForm::IdleHandler(bool& IdleDone) {
  IdleDone = true;
  if (LogoShown) return;
  // One attempt only: a missing or unreadable logo leaves the designed
  // layout, without a picture and without an error on every idle pass.
  LogoShown = true;
  std::string path = JoinPath(ExtractFilePath(Env::Default().ExePath()), "logo.bmp");
  logo_.reset(static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                               LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
  if (!logo_) return;
  BITMAP info{};
  GetObjectA(logo_, sizeof(info), &info);
  Image1.right = Image1.left + info.bmWidth;
  Image1.bottom = Image1.top + info.bmHeight;
  RECT outer = {0, 0, Scaled(kClientWidth),
                info.bmHeight + Scaled(2 * kLogoMargin + kPanelHeight) +
                    (license_room_ ? Scaled(kLicenseHeight) : 0) +
                    (desktop_row_ ? Scaled(kDesktopRowHeight) : 0)};
  AdjustWindowRectEx(&outer, kFormStyle, FALSE, WS_EX_CONTROLPARENT);
  SetWindowPos(handle_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(handle_, nullptr, TRUE);
}

void TSetupForm::FormResize() {
  RECT outer;
  GetWindowRect(handle_, &outer);
  int top = (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2;
  int left = (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2;
  SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TSetupForm::Button1Click() {
  if (!AppsLoaded) {
    LoadAppList(texts_.AppNames, Apps, ExtractFilePath(Env::Default().ExePath()));
    AppsLoaded = true;
  }
  switch (Page) {
    case spChoose: {
      LRESULT chosen = SendMessageA(app_choice_, CB_GETCURSEL, 0, 0);
      if (chosen == CB_ERR || chosen >= Apps.Count) return;  // nothing to install
      Selected = Apps.Items[static_cast<size_t>(chosen)];
      SetScopeAndDestination(texts_.Scope, texts_.AppNames[static_cast<size_t>(chosen)],
                             options_.dest, Selected);
      if (!DowngradeAgreed()) return;
      chosen_name_ = texts_.AppNames[static_cast<size_t>(chosen)];
      if (!Selected.License.empty()) {
        GoLicensePage();
        break;
      }
      GoFolderPage();
      break;
    }
    case spLicense:
      if (SendMessageA(accept_box_, BM_GETCHECK, 0, 0) == BST_CHECKED) GoFolderPage();
      break;
    case spFolder:
      StartInstall(Selected);
      break;
    case spDone:
      StartChosenProgram();
      Terminate(done_status_);
      break;
  }
}

void TSetupForm::GoLicensePage() {
  const std::string path = JoinPath(ExtractFilePath(Env::Default().ExePath()), Selected.License);
  SetWindowTextA(license_box_, ReadLicenseText(path).c_str());
  SendMessageA(accept_box_, BM_SETCHECK, BST_UNCHECKED, 0);
  Page = spLicense;
  ApplyPage();
  SetFocus(license_box_);
}

void TSetupForm::BackClick() {
  Page = spChoose;
  ApplyPage();
  SetFocus(app_choice_);
}

void TSetupForm::StartChosenProgram() {
  if (Selected.Run.empty() || !IsShown(run_box_) ||
      SendMessageA(run_box_, BM_GETCHECK, 0, 0) != BST_CHECKED) {
    return;
  }
  const std::string path = JoinPath(installed_dest_, ReplaceAll(Selected.Run, "/", "\\"));
  try {
    const bool by_shell = StartInstalledProgram(path, ExtractFilePath(path));
    trace_.Line("Started " + path + (by_shell ? " through the desktop's shell" : ""));
  } catch (const std::exception& error) {
    // The installation itself succeeded: its status stays.
    ShowErrorBox(error.what());
    trace_.Line(error.what());
  }
}

void TSetupForm::GoFolderPage() {
  Page = spFolder;
  SetCaption(Edit1, Selected.Info.Dest);
  SetCaption(desktop_box_, texts_.DesktopText);
  SendMessageA(desktop_box_, BM_SETCHECK, BST_CHECKED, 0);
  ApplyPage();
  SetFocus(Button1);
}

void TSetupForm::Button4Click() {
  ApplyPage(true);
  SetFocus(Edit1);
}

void TSetupForm::Button3Click() {
  std::string folder = BrowseForFolder("", handle_);
  if (!folder.empty()) SetCaption(Edit1, folder);
}

void TSetupForm::StartInstall(AppItem Item) {
  Item.Info.Dest = EditText();
  installed_dest_ = Item.Info.Dest;
  // Unattended runs make the desktop shortcuts: the box's default.
  if (options_.ui == UiLevel::kFull && HasDesktopLinks(Item)) {
    Item.DesktopLinks = SendMessageA(desktop_box_, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  // Only the wizard asks; /passive goes on, and what stays held waits for
  // the next start.
  if (options_.ui == UiLevel::kFull && !HeldFilesLetGo(Item)) {
    Terminate(kExitCancelled);
    trace_.Line("Cancelled: files in use.");
    return;
  }
  Page = spInstalling;
  ApplyPage();
  InstallThread = std::make_unique<Installer>(
      Item, [this](int32_t value) { SetProgress(value); },
      ExtractFilePath(Env::Default().ExePath()));
}

void TSetupForm::SetProgress(int32_t Value) { Progress.store(Value); }

void TSetupForm::Timer1Timer() {
  int32_t progress = Progress.load();
  if (progress != 100) {
    SetGaugeProgress(Gauge1, progress);
    return;
  }
  KillTimer(handle_, kTimer1);
  timer_enabled_ = false;
  if (!InstallThread) return;
  // The status follows what the installer did, not whether Cancel was
  // pressed: a Cancel after its last stop check leaves the application
  // installed.
  const InstallResult result = ResultOfInstallation(*InstallThread, ending_after_installer_);
  if (result.status == kExitFailed && options_.ui == UiLevel::kFull) {
    ShowErrorBox(InstallThread->FailureMessage());
  }
  // Only a full run that nobody cancelled waits on page 4 for Finish.
  const bool show_done =
      (result.status == kExitSuccess || result.status == kExitRestartNeeded) &&
      options_.ui == UiLevel::kFull && !ending_after_installer_;
  done_status_ = result.status;
  if (show_done && result.status == kExitRestartNeeded) ShowRestartBox(result.trace.back());
  if (!show_done) Terminate(result.status);
  for (const std::string& line : result.trace) trace_.Line(line);
  if (!show_done) return;
  Page = spDone;
  SendMessageA(run_box_, BM_SETCHECK, BST_CHECKED, 0);
  ApplyPage();
  SetFocus(Button1);
}

void TSetupForm::Button2Click() {
  if (Page == spInstalling && InstallThread) {
    InstallThread->Terminate();
    EndAfterInstaller();
    return;
  }
  Terminate(kExitCancelled);
  trace_.Line("Cancelled.");
}

void TSetupForm::FormClose() {
  if (Page == spInstalling && InstallThread && !ending_after_installer_) {
    InstallThread->Terminate();
    EndAfterInstaller();
    return;
  }
  if (ending_after_installer_) return;
  // On page 4 the installation is complete: closing is as good as Finish.
  if (Page == spDone) return Terminate(done_status_);
  Terminate(kExitCancelled);
  trace_.Line("Cancelled.");
}

// The installer rolls back on its own thread; ending the process now would
// cut the rollback short and leave a half installation behind.
void TSetupForm::EndAfterInstaller() {
  ending_after_installer_ = true;
  ShowWindow(handle_, SW_HIDE);
}

void TSetupForm::Terminate(int status) {
  if (terminated_) return;
  terminated_ = true;
  exit_code_ = status;
  PostQuitMessage(exit_code_);
}

void TSetupForm::EndWithFailure(const std::string& message, int status) {
  if (options_.ui == UiLevel::kFull) ShowErrorBox(message);
  Terminate(status);
  trace_.Line((status == kExitBadUsage ? "Bad usage: " : "Failed: ") + message);
}

// --- Plumbing. ---

void TSetupForm::ShowErrorBox(const std::string& message) {
  std::string text = ErrorBoxText(message);
  HWND owner = IsWindowVisible(handle_) ? handle_.get() : nullptr;
  MessageBoxA(owner, text.c_str(), kApplicationTitle, MB_OK | MB_ICONERROR);
}

template <typename Handler>
void TSetupForm::Guarded(Handler handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowErrorBox(error.what());
  }
}

void TSetupForm::PaintLogo(HDC dc) {
  if (!logo_) return;
  ScopedMemoryDC source(CreateCompatibleDC(dc));
  ScopedSelectObject select_logo(source, logo_);
  BitBlt(dc, Image1.left, Image1.top, Image1.right - Image1.left, Image1.bottom - Image1.top,
         source, 0, 0, SRCCOPY);
}

bool TSetupForm::HandleCommand(int id, int code) {
  if (code != BN_CLICKED) return false;
  // Enter and Escape arrive here too, so a hidden or disabled button is
  // checked before its handler runs.
  switch (id) {
    case kButton1:
      if (IsShown(Button1) && IsWindowEnabled(Button1)) Guarded([this] { Button1Click(); });
      return true;
    case kButton2:
      if (IsShown(Button2) && IsWindowEnabled(Button2)) Guarded([this] { Button2Click(); });
      return true;
    case kButton3:
      if (IsShown(Button3)) Guarded([this] { Button3Click(); });
      return true;
    case kButton4:
      if (IsShown(Button4)) Guarded([this] { Button4Click(); });
      return true;
    case kAccept1:
      // Next follows the box.
      if (Page == spLicense) Guarded([this] { ApplyPage(); });
      return true;
    case kBack1:
      if (IsShown(back_button_)) Guarded([this] { BackClick(); });
      return true;
  }
  return false;
}

LRESULT TSetupForm::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_COMMAND:
      if (HandleCommand(LOWORD(wparam), HIWORD(wparam))) return 0;
      break;
    case DM_GETDEFID:
      return MAKELRESULT(kButton1, DC_HASDEFID);
    case WM_NEXTDLGCTL: {
      // The license text, a multi-line edit box, asks its parent for the
      // next control when Tab reaches it, as it would ask a dialog.
      HWND next = LOWORD(lparam) ? reinterpret_cast<HWND>(wparam)
                                 : GetNextDlgTabItem(handle_, GetFocus(), wparam != 0);
      if (next) SetFocus(next);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      SetBkColor(reinterpret_cast<HDC>(wparam), kSilver);
      return reinterpret_cast<LRESULT>(silver_.get());
    case WM_SIZE: {
      RECT client;
      GetClientRect(handle_, &client);
      if (Panel1) {
        SetWindowPos(Panel1, nullptr, 0, client.bottom - PanelHeight(), client.right, PanelHeight(),
                     SWP_NOZORDER);
      }
      PlaceLicenseBox();
      FormResize();
      return 0;
    }
    case WM_PAINT: {
      ScopedPaint paint(handle_);
      PaintLogo(paint.get());
      return 0;
    }
    case WM_TIMER:
      if (wparam == kTimer1 && timer_enabled_) Guarded([this] { Timer1Timer(); });
      return 0;
    case WM_CLOSE:
      Guarded([this] { FormClose(); });
      return 0;
  }
  return DefWindowProcA(handle_, msg, wparam, lparam);
}

int TSetupForm::Run() {
  ShowWindow(handle_, SW_SHOW);
  UpdateWindow(handle_);
  SetFocus(app_choice_);
  MSG msg;
  for (;;) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
      // A multi-line edit box keeps Enter for itself; in the license text
      // it is Next, as everywhere else in the wizard.
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && msg.hwnd == license_box_) {
        HandleCommand(kButton1, BN_CLICKED);
        continue;
      }
      if (!IsDialogMessageA(handle_, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
    bool idle_done = true;
    if (idle_handler_set_) Guarded([&] { IdleHandler(idle_done); });
    if (idle_done) WaitMessage();
  }
}
