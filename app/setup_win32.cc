// The program's entry: one window, one message loop. In the uninstall modes
// the window's creation handler has done all the work before the loop would
// start, and the program ends at once.
#include <windows.h>

#include "app/bundle_start_win32.h"
#include "app/main_form_win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // A single-file installer runs a plain copy of itself on its medium.
  int bundle_status = 0;
  if (RunAppendedMedium(&bundle_status)) return bundle_status;
  TSetupForm SetupForm;
  if (SetupForm.Terminated()) return SetupForm.ExitCode();
  return SetupForm.Run();
}
