#include "platform/win32/code_page.h"

std::wstring ToWide(const std::string& text, UINT code_page) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  int size = MultiByteToWideChar(code_page, 0, text.data(), length, nullptr, 0);
  std::wstring out(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) MultiByteToWideChar(code_page, 0, text.data(), length, &out[0], size);
  return out;
}

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int length = static_cast<int>(text.size());
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &out[0], size, nullptr, nullptr);
  return out;
}

std::string ToAnsiCodePage(const std::wstring& text, bool* fits) {
  if (fits) *fits = true;
  if (text.empty()) return std::string();
  const int wide_length = static_cast<int>(text.size());
  BOOL defaulted = FALSE;
  int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), wide_length, nullptr,
                                   0, nullptr, &defaulted);
  std::string out(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), wide_length, &out[0], length,
                        nullptr, &defaulted);
  }
  // Some systems map a missing character to a look-alike despite
  // WC_NO_BEST_FIT_CHARS and without saying so; only the way back shows it.
  if (fits && (defaulted || length <= 0 || ToWide(out, CP_ACP) != text)) *fits = false;
  return out;
}

namespace {

// The short name of an existing path; "" when the system gives none.
std::wstring ShortName(const std::wstring& path) {
  DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (size == 0) return std::wstring();
  std::wstring out(size, L'\0');
  DWORD length = GetShortPathNameW(path.c_str(), &out[0], size);
  if (length == 0 || length >= size) return std::wstring();
  out.resize(length);
  return out;
}

}  // namespace

std::string AnsiPath(const std::wstring& path, bool* fits) {
  bool long_fits = true;
  const std::string long_name = ToAnsiCodePage(path, &long_fits);
  if (fits) *fits = true;
  if (long_fits) return long_name;
  const std::wstring short_name = ShortName(path);
  if (!short_name.empty()) {
    bool short_fits = true;
    const std::string ansi = ToAnsiCodePage(short_name, &short_fits);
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
