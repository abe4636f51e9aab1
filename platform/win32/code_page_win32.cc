#include "platform/win32/code_page.h"

namespace {

// text (null-terminated) in code_page, without its terminator; *defaulted
// (may be null) tells whether the system put its default character for one
// it could not map.
std::string FromWide(const wchar_t* text, UINT code_page, DWORD flags, BOOL* defaulted) {
  int size = WideCharToMultiByte(code_page, flags, text, -1, nullptr, 0, nullptr, defaulted);
  if (size <= 1) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(code_page, flags, text, -1, &out[0], size, nullptr, defaulted);
  out.resize(static_cast<size_t>(size - 1));
  return out;
}

// The short name of an existing path; empty when the system gives none.
std::vector<wchar_t> ShortName(const wchar_t* path) {
  DWORD size = GetShortPathNameW(path, nullptr, 0);
  if (size == 0) return {};
  std::vector<wchar_t> out(size, L'\0');
  DWORD length = GetShortPathNameW(path, out.data(), size);
  if (length == 0 || length >= size) return {};
  return out;
}

}  // namespace

std::vector<wchar_t> ToWide(const std::string& text, UINT code_page) {
  const int length = static_cast<int>(text.size());
  int size = MultiByteToWideChar(code_page, 0, text.data(), length, nullptr, 0);
  std::vector<wchar_t> out(static_cast<size_t>(size > 0 ? size : 0) + 1, L'\0');
  if (size > 0) MultiByteToWideChar(code_page, 0, text.data(), length, out.data(), size);
  return out;
}

std::string ToUtf8(const wchar_t* text) { return FromWide(text, CP_UTF8, 0, nullptr); }

std::string ToAnsiCodePage(const wchar_t* text, bool* fits) {
  BOOL defaulted = FALSE;
  std::string out = FromWide(text, CP_ACP, WC_NO_BEST_FIT_CHARS, &defaulted);
  // Some systems map a missing character to a look-alike despite
  // WC_NO_BEST_FIT_CHARS and without saying so; only the way back shows it.
  if (fits) *fits = !defaulted && lstrcmpW(ToWide(out, CP_ACP).data(), text) == 0;
  return out;
}

std::string AnsiPath(const wchar_t* path, bool* fits) {
  bool long_fits = true;
  const std::string long_name = ToAnsiCodePage(path, &long_fits);
  if (fits) *fits = true;
  if (long_fits) return long_name;
  const std::vector<wchar_t> short_name = ShortName(path);
  if (!short_name.empty()) {
    bool short_fits = true;
    const std::string ansi = ToAnsiCodePage(short_name.data(), &short_fits);
    if (short_fits) return ansi;
  }
  if (fits) *fits = false;
  return long_name;
}

std::string AnsiCodePageName() { return std::to_string(GetACP()); }

std::string NotInCodePageMessage(const std::string& what, const std::string& name) {
  return what + " " + name + " has characters that this system's code page (" +
         AnsiCodePageName() + ") cannot hold";
}
