// The program's entry: one window, one message loop. In the uninstall modes
// the window's creation handler has done all the work before the loop would
// start, and the program ends at once.
#include <windows.h>

#include "app/main_form_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  TSetupForm SetupForm;
  if (SetupForm.Terminated()) return SetupForm.ExitCode();
  return SetupForm.Run();
}
