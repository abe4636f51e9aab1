#include "app/temp_folder_win32.h"

#include <windows.h>

#include "platform/errors.h"
#include "platform/win32/code_page.h"

std::string AnsiTempFolder() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) Throw<Exception>("Unable to find the temporary folder");
  bool fits = true;
  const std::string folder = AnsiPath(buffer, &fits);
  if (fits) return folder;
  Throw<Exception>(
      NotInCodePageMessage("The temporary folder", folder) +
      ", and it has no short name; set TEMP and TMP to a folder whose name it can hold");
}
