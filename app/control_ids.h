// The wizard window's contract with whoever drives it from outside (the
// end-to-end driver includes this header): its window class, the IDs of the
// controls on its panel, and how the gauge reports its position.
#pragma once

#include <windows.h>

// The class name of the wizard's main window.
constexpr char kFormClassName[] = "TSetupForm";

// Button1 and Button2 carry the dialog IDs of OK and Cancel, so that the
// dialog keyboard handling sends Enter and Escape to them.
enum ControlId {
  kButton1 = IDOK,
  kButton2 = IDCANCEL,
  kButton3 = 103,
  kButton4 = 104,
  kEdit1 = 105,
  kChoice1 = 106,
  kLabel1 = 107,
  kGauge1 = 108,
  // What an application may add: the license page's text, accept box and
  // back button, and the run box of the last page.
  kLicense1 = 120,
  kAccept1 = 121,
  kBack1 = 122,
  kRun1 = 123,
  kDesktopBox = 124,  // "Create shortcuts on the desktop", page 2
};

// Sent to the gauge: returns the percentage it shows (0..100).
constexpr UINT kGaugeGetPosition = WM_USER + 1;
