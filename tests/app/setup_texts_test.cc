#include "app/setup_texts.h"

#include <gtest/gtest.h>

#include "test_dir.h"

namespace {

TEST(ReadSetupIniTest, MissingFileReadsErrorEverywhere) {
  TestDir dir;
  SetupTexts texts = ReadSetupIni(dir.path());
  for (int key : kLocaleKeys) EXPECT_EQ(texts.LocaleText[key], "error") << key;
  EXPECT_EQ(texts.LocaleText[7], "");
  EXPECT_EQ(texts.AppNames, StringList{"error"});
}

TEST(ReadSetupIniTest, ReadsTextsAndSplitsNames) {
  TestDir dir;
  dir.Write("setup.ini",
            "[locale]\r\n1=Next\r\n5=Installing %...\r\n7=unused\r\n9=\r\n"
            "[general]\r\napps=alpha, \"demo viewer\" beta\r\n");
  SetupTexts texts = ReadSetupIni(dir.path());
  EXPECT_EQ(texts.LocaleText[1], "Next");
  EXPECT_EQ(texts.LocaleText[5], "Installing %...");
  EXPECT_EQ(texts.LocaleText[2], "error");
  EXPECT_EQ(texts.LocaleText[7], "");  // key 7 is not one the wizard reads
  EXPECT_EQ(texts.LocaleText[9], "");  // present but empty is not missing
  EXPECT_EQ(texts.AppNames, (StringList{"alpha", "demo viewer", "beta"}));
}

// The texts of the license page and the run box are optional: a medium
// made before them shows English ones.
TEST(ReadSetupIniTest, OptionalTextsDefaultToEnglish) {
  const struct {
    const char* locale;
    const char* accept;
    const char* run;
  } cases[] = {
      {"", "I accept the license agreement", "Run %"},
      {"10=J'accepte\r\n11=Lancer %\r\n", "J'accepte", "Lancer %"},
      {"10=\r\n", "", "Run %"},  // present but empty is not missing
  };
  for (const auto& c : cases) {
    TestDir dir;
    dir.Write("setup.ini", std::string("[locale]\r\n1=Next\r\n") + c.locale);
    SetupTexts texts = ReadSetupIni(dir.path());
    EXPECT_EQ(texts.AcceptText, c.accept) << c.locale;
    EXPECT_EQ(texts.RunText, c.run) << c.locale;
  }
}

// The desktop box's text is optional: English without the key, so media
// made before it read as they did.
TEST(ReadSetupIniTest, DesktopTextIsEnglishWhenAbsent) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "Create shortcuts on the desktop"},
      {"12=Verkn\xFCpfungen auf dem Desktop\r\n", "Verkn\xFCpfungen auf dem Desktop"},
      {"12=\r\n", ""},
  };
  for (const auto& [line, text] : cases) {
    TestDir dir;
    dir.Write("setup.ini", std::string("[locale]\r\n1=Next\r\n") + line);
    EXPECT_EQ(ReadSetupIni(dir.path()).DesktopText, text) << line;
  }
}

}  // namespace
