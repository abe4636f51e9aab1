#include "app/command_line_win32.h"

#include <windows.h>

#include <vector>

#include "app/run_mode.h"
#include "platform/win32/code_page.h"

std::string ParameterOutsideCodePage() {
  // UTF-8 keeps blanks and quotes as the single bytes they are and puts
  // every other character in bytes from 0x80 up, so it splits as the ANSI
  // command line does.
  const std::vector<std::string> params = SplitParameters(ToUtf8(GetCommandLineW()));
  for (size_t i = 1; i < params.size(); ++i) {
    bool fits = true;
    const std::string ansi = ToAnsiCodePage(ToWide(params[i], CP_UTF8).data(), &fits);
    if (!fits) {
      return NotInCodePageMessage("The parameter", "\"" + ansi + "\"") +
             "; setup can use only folder and file names that it can hold";
    }
  }
  return std::string();
}
