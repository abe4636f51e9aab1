#include "app/setup_texts.h"

#include "config/ini_utils.h"
#include "platform/errors.h"
#include "platform/ini_file.h"
#include "sys/path_utils.h"

SetupTexts ReadSetupIni(const std::string& program_dir) {
  SetupTexts texts;
  IniFile ini(JoinPath(program_dir, "setup.ini"));
  for (int key : kLocaleKeys) {
    texts.LocaleText[key] = IniString(ini, "locale", std::to_string(key));
  }
  texts.DesktopText =
      ini.ReadString("locale", std::to_string(kDesktopTextKey), kDesktopTextDefault);
  texts.AppNames = SplitCommaText(IniString(ini, "general", "apps"));
  try {
    texts.Scope = ParseInstallScope(ini.ReadString("general", "scope", ""));
  } catch (const Exception& e) {
    Throw<Exception>("setup.ini: [general] " + std::string(e.what()));
  }
  texts.AcceptText = ini.ReadString("locale", "10", kDefaultAcceptText);
  texts.RunText = ini.ReadString("locale", "11", kDefaultRunText);
  return texts;
}
