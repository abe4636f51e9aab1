// The wizard window's design at 96 DPI, in pixels. The window scales it to
// the screen's DPI; the logo keeps its own pixels.
#pragma once

constexpr int kClientWidth = 365;
constexpr int kClientHeight = 125;
constexpr int kPanelHeight = 52;  // along the bottom, under the logo
constexpr int kLogoMargin = 8;    // left of the logo, above and below it

// The logo stands at kLogoMargin, kLogoMargin at its own size; the client
// area takes its height (plus the margins and the panel) but keeps its
// width, so this much of a wider logo shows and the rest is cut off.
constexpr int kLogoShownWidth = kClientWidth - kLogoMargin;
