#include "app/gauge_win32.h"

#include <string>

#include "app/control_ids.h"
#include "platform/win32/scoped_win.h"

namespace {

// Window data: the font, then the position.
constexpr int kFontSlot = 0;
constexpr int kPositionSlot = sizeof(LONG_PTR);

int32_t PositionOf(HWND gauge) {
  return static_cast<int32_t>(GetWindowLongPtrA(gauge, kPositionSlot));
}

void PaintGauge(HWND gauge, HDC dc) {
  RECT area;
  GetClientRect(gauge, &area);
  int percent = PositionOf(gauge);
  RECT bar = area;
  bar.right = area.left + (area.right - area.left) * percent / 100;
  RECT rest = area;
  rest.left = bar.right;
  FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  FillRect(dc, &rest, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

  std::string text = std::to_string(percent) + "%";
  auto font = reinterpret_cast<HFONT>(GetWindowLongPtrA(gauge, kFontSlot));
  ScopedSelectObject select_font(dc, font);
  SetBkMode(dc, TRANSPARENT);
  // The text is white where it lies on the bar and black elsewhere.
  const struct {
    RECT clip;
    COLORREF color;
  } parts[] = {{bar, RGB(255, 255, 255)}, {rest, RGB(0, 0, 0)}};
  for (const auto& part : parts) {
    ScopedSaveDC saved(dc);
    IntersectClipRect(dc, part.clip.left, part.clip.top, part.clip.right, part.clip.bottom);
    SetTextColor(dc, part.color);
    RECT box = area;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

LRESULT CALLBACK GaugeProc(HWND gauge, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_SETFONT:
      SetWindowLongPtrA(gauge, kFontSlot, static_cast<LONG_PTR>(wparam));
      return 0;
    case kGaugeGetPosition:
      return PositionOf(gauge);
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      ScopedPaint paint(gauge);
      PaintGauge(gauge, paint.get());
      return 0;
    }
  }
  return DefWindowProcA(gauge, msg, wparam, lparam);
}

}  // namespace

void RegisterGaugeClass(HINSTANCE instance) {
  WNDCLASSA gauge{};
  gauge.lpfnWndProc = GaugeProc;
  gauge.hInstance = instance;
  gauge.hCursor = LoadCursor(nullptr, IDC_ARROW);
  gauge.cbWndExtra = 2 * sizeof(LONG_PTR);
  gauge.lpszClassName = kGaugeClass;
  RegisterClassA(&gauge);
}

void SetGaugeProgress(HWND gauge, int32_t percent) {
  if (PositionOf(gauge) == percent) return;
  SetWindowLongPtrA(gauge, kPositionSlot, percent);
  InvalidateRect(gauge, nullptr, FALSE);
}
