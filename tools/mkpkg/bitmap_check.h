// Whether a file is a bitmap the wizard can show as its logo, and whether
// it shows all of it.
#pragma once

#include <string>

// Why the bytes are not a readable Windows bitmap (.bmp), or "" when they
// are one: the "BM" header, a known info-header size, a positive width, a
// height other than 0, one plane, a usual bit depth, and pixel data that
// lies within the file.
std::string UnreadableBitmapReason(const std::string& bytes);

// For a readable bitmap the wizard will crop (wider than kLogoShownWidth of
// app/wizard_layout.h), what the publisher should know; "" for one it
// shows whole or for bytes that are no readable bitmap.
std::string LogoCropWarning(const std::string& bytes);
