// The program's one window, TSetupForm: the four-page setup wizard, and the
// uninstaller that runs inside its creation handler.
//
// The window is plain Win32: a main window with the logo, and a panel along
// its bottom edge holding the controls that each page re-labels, shows and
// hides. Keyboard handling is that of a dialog (the message loop passes every
// message through IsDialogMessage): Enter presses Button1, Escape presses
// Button2, Tab moves between the controls.
//
// Errors raised inside a handler are shown in the standard error box and
// end that handler only; the program goes on.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "app/run_mode.h"
#include "app/run_trace.h"
#include "app/setup_texts.h"
#include "app/uninstaller.h"
#include "app/wizard_view.h"
#include "config/app_list.h"
#include "install/installer.h"
#include "platform/win32/scoped_win.h"

class TSetupForm {
 public:
  // Creates the window (hidden) and runs FormCreate for the run that options
  // describe (bad usage and help are answered before a window is made).
  // After FormCreate the program either shows the wizard (Terminated()
  // false) or has already done its uninstall work and ends. trace receives
  // the steps and any failure message; it outlives the window.
  TSetupForm(const RunOptions& options, RunTrace& trace);
  ~TSetupForm();
  TSetupForm(const TSetupForm&) = delete;
  TSetupForm& operator=(const TSetupForm&) = delete;

  // Shows the window and runs the message loop, with the idle handler, until
  // the application is asked to terminate. Returns the process exit code.
  int Run();

  // Whether the application was asked to terminate.
  bool Terminated() const { return terminated_; }
  // The exit status once Terminated(): kExitSuccess after Finish (or a
  // passive installation that ended well), kExitCancelled after Cancel, the
  // close box or No, kExitFailed after a failure, kExitBadUsage for an /app
  // the medium does not offer. A Cancel that reached the installer after its
  // last stop check ends with kExitSuccess: the application is installed.
  int ExitCode() const { return exit_code_; }

  // Asks the user, then removes the installation that the log names (see
  // UninstallFromLog; held files bring the Retry / Cancel question, and
  // report, when given, gets what could not go now). True when the user
  // answered Yes and the removal ran.
  bool Uninstall(const std::string& LogPath, RemovalReport* report = nullptr);

 private:
  friend LRESULT CALLBACK FormProc(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT CALLBACK PanelProc(HWND, UINT, WPARAM, LPARAM);

  void CreateControls();
  HWND MakeControl(const char* cls, const char* text, DWORD style, int id, int left, int top,
                   int width, int height, HWND parent);
  void ApplyPage(bool dest_revealed = false);
  void SetCaption(HWND control, const std::string& text);
  void SizeLabelToText();
  // Shows or hides the desktop box, growing or shrinking the window by its
  // row, which lies below the buttons.
  void ShowDesktopBox(bool shown);
  // The panel's height: the design's, and the desktop box's row while shown.
  int PanelHeight() const;
  std::string EditText() const;

  // The handlers.
  void FormCreate();
  void FormResize();
  void IdleHandler(bool& IdleDone);
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Timer1Timer();
  void GoFolderPage();
  // The license page: reads the chosen application's license into the
  // text box, the accept box unchecked.
  void GoLicensePage();
  // Back on the license page: page 1 again.
  void BackClick();
  // The license page's text box, the accept and back buttons, the run box.
  void CreateOptionalControls();
  void ApplyOptionalControls(const PageView& view);
  // The license page adds room for its text above the panel; leaving it
  // gives the room back.
  void ShowLicenseRoom(bool shown);
  void PlaceLicenseBox();
  // Finish with the run box checked: the installed program, started; a
  // failure is reported, and the installation's status stays.
  void StartChosenProgram();
  void StartInstall(AppItem Item);
  void SetProgress(int32_t Value);
  // The close box: on page 3 it stops the installer like Cancel does.
  void FormClose();

  // /passive: chooses the application, takes /dir and starts installing
  // without a question.
  void StartUnattended();
  // Says why the run failed (the error box only when the user may be asked
  // to press OK) and ends the program with the status.
  void EndWithFailure(const std::string& message, int status);
  // The question about files in use: true for Retry.
  bool AskRetry(const std::string& text, const char* caption);
  // Before installing over an earlier installation: while files of it are
  // held, asks Retry / Cancel; false on Cancel.
  bool HeldFilesLetGo(const AppItem& Item);
  // Before page 2: true unless Selected is older than the installed
  // version and the user answers No, which ends the program (1602).
  bool DowngradeAgreed();
  void ShowRestartBox(const std::string& text);

  void PaintLogo(HDC dc);
  void ShowErrorBox(const std::string& message);
  // Runs a handler; an error it raises goes to the standard error box.
  template <typename Handler>
  void Guarded(Handler handler);
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  bool HandleCommand(int id, int code);
  // Ends the message loop with this exit status; the window goes with it.
  void Terminate(int status);
  // After Cancel on page 3: the window is gone from the screen, and the
  // program ends once the installer has rolled back (or, when the Cancel
  // came too late, finished).
  void EndAfterInstaller();

  // A length of the 96-DPI design at the screen's DPI.
  int Scaled(int length) const { return MulDiv(length, dpi_, 96); }

  int dpi_ = 96;
  // Members named in the form's design (Button1, LogoShown, InstallThread,
  // ...) keep those names; what this class adds is named snake_case_.
  ScopedWindow handle_;
  ScopedFont font_;
  ScopedBrush silver_;

  // The controls, named as in the form's design.
  RECT Image1{};
  ScopedBitmap logo_;
  HWND Panel1 = nullptr;
  HWND Button1 = nullptr;
  HWND Edit1 = nullptr;
  HWND app_choice_ = nullptr;  // the application list ("Choice1"), in Edit1's place on page 1
  HWND Label1 = nullptr;
  HWND Button2 = nullptr;
  HWND Gauge1 = nullptr;
  HWND Button3 = nullptr;
  HWND Button4 = nullptr;
  HWND license_box_ = nullptr;  // "License1": the license text
  HWND accept_box_ = nullptr;   // "Accept1"
  HWND back_button_ = nullptr;  // "Back1": from the license page to page 1
  HWND run_box_ = nullptr;      // "Run1": on page 4, starts the program on Finish
  bool license_room_ = false;   // the window is grown for the license text
  std::string chosen_name_;     // the application's name as page 1 lists it
  std::string installed_dest_;  // where the installation went
  HWND desktop_box_ = nullptr;  // "Create shortcuts on the desktop", page 2
  bool desktop_row_ = false;    // the panel holds the desktop box's row
  bool timer_enabled_ = false;

  SetupTexts texts_;  // LocaleText and AppNames
  AppList Apps;
  bool LogoShown = false;
  bool AppsLoaded = false;
  int32_t Page = 0;
  std::atomic<int32_t> Progress{0};
  // After Progress: destroying it waits for the thread, which reports there.
  std::unique_ptr<Installer> InstallThread;
  AppItem Selected;

  bool idle_handler_set_ = false;
  bool ending_after_installer_ = false;
  bool terminated_ = false;
  int exit_code_ = 0;
  int done_status_ = 0;  // what Finish ends with: success, or a restart due
  const RunOptions options_;
  RunTrace& trace_;
};
