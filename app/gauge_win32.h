// Gauge1's window class: a black bar on white that grows from the left, with
// the percentage centred on it, white where it lies on the bar and black
// elsewhere. Painted by hand so that it looks the same on every system.
//
// The gauge keeps its position and the font set with WM_SETFONT in its own
// window data; kGaugeGetPosition (app/control_ids.h) reads the position.
#pragma once

#include <windows.h>

#include <cstdint>

// The class name to pass to CreateWindowEx.
constexpr char kGaugeClass[] = "TSetupGauge";

// Registers the class once per process, before the first gauge is created.
void RegisterGaugeClass(HINSTANCE instance);

// Shows percent (0..100); repaints only when it changes.
void SetGaugeProgress(HWND gauge, int32_t percent);
