// Win32 side of platform/code_page.h: the system's own conversions through UTF-16;
// the host's encoding is the ANSI code page.
#include <windows.h>

#include "platform/code_page.h"

namespace {

bool ToWide(const std::string& text, UINT cp, std::wstring* wide) {
  wide->clear();
  if (text.empty()) return true;
  int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                              nullptr, 0);
  if (n <= 0) return false;
  wide->resize(static_cast<size_t>(n));
  return MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text.data(),
                             static_cast<int>(text.size()), &(*wide)[0], n) == n;
}

bool FromWide(const std::wstring& wide, UINT cp, std::string* out) {
  out->clear();
  if (wide.empty()) return true;
  // UTF-8 takes neither flag; any other code page must report, not guess.
  const bool utf8 = cp == CP_UTF8 || (cp == CP_ACP && GetACP() == CP_UTF8);
  BOOL used_default = FALSE;
  int n = WideCharToMultiByte(cp, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide.data(),
                              static_cast<int>(wide.size()), nullptr, 0, nullptr,
                              utf8 ? nullptr : &used_default);
  if (n <= 0 || used_default) return false;
  out->resize(static_cast<size_t>(n));
  return WideCharToMultiByte(cp, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide.data(),
                             static_cast<int>(wide.size()), &(*out)[0], n, nullptr,
                             utf8 ? nullptr : &used_default) == n &&
         !used_default;
}

}  // namespace

bool CodePageKnown(int cp) { return cp > 0 && IsValidCodePage(static_cast<UINT>(cp)); }

bool ToCodePage(const std::string& host_text, int cp, std::string* out) {
  std::wstring wide;
  return ToWide(host_text, CP_ACP, &wide) && FromWide(wide, static_cast<UINT>(cp), out);
}

bool FromCodePage(const std::string& text, int cp, std::string* out) {
  std::wstring wide;
  return ToWide(text, static_cast<UINT>(cp), &wide) && FromWide(wide, CP_ACP, out);
}
