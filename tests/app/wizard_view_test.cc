/*
 * Checks how the wizard turns its current page into what the window shows, without opening a
 * window. Each test passes ViewOfPage a page, a table of texts, a group name and, where it
 * matters, a revealed flag and page options, then compares captions and visibility flags in the
 * PageView that comes back. The text table comes from Locale(), so the expected strings below have
 * to change together with its slots. The last test covers ErrorBoxText, which works on a message
 * alone.
 */
#include "app/wizard_view.h"

#include <gtest/gtest.h>

namespace {

// The slot number decides where a text appears: 4, 8, 5 and 6 become page labels, 1 to 3 and 9
// button captions. Slots 0 and 7 are not assigned and stay empty strings.
std::array<std::string, 10> Locale() {
  std::array<std::string, 10> locale;
  locale[1] = "Next";
  locale[2] = "Cancel";
  locale[3] = "Finish";
  locale[4] = "Choose:";
  // Both markers take the same name, so "Sample Tools" gives "Installing Sample Tools into Sample
  // Tools".
  locale[5] = "Installing % into %";
  locale[6] = "Done";
  locale[8] = "Group %";
  locale[9] = "Folder...";
  return locale;
}

// Which controls each page shows: the captions and the visible set.
TEST(ViewOfPageTest, EveryPage) {
  struct Case {
    WizardPage page;
    bool revealed;
    const char* label;
    const char* button1;
    // Rows fill these flags by position. A flag inserted in the middle would shift the later
    // values and still compile, so change the rows and this list together.
    bool button1_enabled, button2, choice, edit, gauge, browse, button4;
  };
  // The folder page has two rows because the revealed flag swaps its controls: false shows button4
  // alone, true hides it and shows the edit field and browse button instead.
  const Case cases[] = {
      {spChoose, false, "Choose:", "Next >>", true, true, true, false, false, false, false},
      {spFolder, false, "Group Sample Tools", "Next >>", true, true, false, false, false, false,
       true},
      {spFolder, true, "Group Sample Tools", "Next >>", true, true, false, true, false, true,
       false},
      {spInstalling, false, "Installing Sample Tools into Sample Tools", "Next >>", false, true,
       false, false, true, false, false},
      {spDone, false, "Done", "Finish", true, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    PageView view = ViewOfPage(c.page, Locale(), "Sample Tools", c.revealed);
    // The suffix tells the two folder rows apart when one fails, as their page number is the same.
    SCOPED_TRACE(std::to_string(c.page) + (c.revealed ? " revealed" : ""));
    EXPECT_EQ(view.label, c.label);
    EXPECT_EQ(view.button1, c.button1);
    EXPECT_EQ(view.button1_enabled, c.button1_enabled);
    EXPECT_EQ(view.button2_visible, c.button2);
    EXPECT_EQ(view.choice_visible, c.choice);
    EXPECT_EQ(view.edit_visible, c.edit);
    EXPECT_EQ(view.gauge_visible, c.gauge);
    EXPECT_EQ(view.browse_visible, c.browse);
    EXPECT_EQ(view.button4_visible, c.button4);
  }
}

// The license page and the run box: shown only where the application's keys
// ask for them, never on the four pages of a medium without those keys.
TEST(ViewOfPageTest, LicensePageAndRunBox) {
  struct Case {
    WizardPage page;
    PageOptions options;
    const char* label;
    bool button1_enabled, button2, license, accept, back, run;
    const char* accept_text;
    const char* run_text;
  };
  const PageOptions none;
  // The flag in the middle decides whether Next is enabled on the license page; the accept text is
  // shown either way.
  const PageOptions unaccepted{"I accept", false, ""};
  const PageOptions accepted{"I accept", true, ""};
  const PageOptions run{"", false, "Run sampletools"};
  const Case cases[] = {
      {spLicense, unaccepted, "", false, true, true, true, true, false, "I accept", ""},
      {spLicense, accepted, "", true, true, true, true, true, false, "I accept", ""},
      {spDone, run, "Done", true, false, false, false, false, true, "", "Run sampletools"},
      {spDone, none, "Done", true, false, false, false, false, false, "", ""},
      // A run text belongs to page 4 only.
      {spChoose, run, "Choose:", true, true, false, false, false, false, "", ""},
      {spFolder, run, "Group Sample Tools", true, true, false, false, false, false, "", ""},
      {spInstalling, run, "Installing Sample Tools into Sample Tools", false, true, false, false,
       false, false, "", ""},
  };
  for (const Case& c : cases) {
    PageView view = ViewOfPage(c.page, Locale(), "Sample Tools", false, c.options);
    SCOPED_TRACE(std::to_string(c.page) + " " + c.options.accept + c.options.run);
    EXPECT_EQ(view.label, c.label);
    EXPECT_EQ(view.button1_enabled, c.button1_enabled);
    EXPECT_EQ(view.button2_visible, c.button2);
    EXPECT_EQ(view.license_visible, c.license);
    EXPECT_EQ(view.accept_visible, c.accept);
    EXPECT_EQ(view.back_visible, c.back);
    EXPECT_EQ(view.run_visible, c.run);
    EXPECT_EQ(view.accept, c.accept_text);
    EXPECT_EQ(view.run, c.run_text);
  }
  // Next keeps its caption on the license page; the controls of the other
  // pages stay hidden there.
  PageView license = ViewOfPage(spLicense, Locale(), "Sample Tools", false, unaccepted);
  EXPECT_EQ(license.button1, "Next >>");
  EXPECT_EQ(license.button2, "Cancel");
  EXPECT_FALSE(license.choice_visible || license.edit_visible || license.gauge_visible ||
               license.browse_visible || license.button4_visible);
}

TEST(ViewOfPageTest, GroupNameIsInsertedLiterally) {
  // A "%" inside the group name is not replaced again.
  EXPECT_EQ(ViewOfPage(spFolder, Locale(), "100% Tools").label, "Group 100% Tools");
  // Locale() returns by value, so changing this copy leaves the other tests alone.
  auto locale = Locale();
  locale[8] = "No marker here";
  // Without a marker the text comes back unchanged; the name is not appended.
  EXPECT_EQ(ViewOfPage(spFolder, locale, "X").label, "No marker here");
  EXPECT_EQ(ViewOfPage(spFolder, locale, "X").button4, "Folder...");
}

// Only the end of the message counts: the dot inside "x.log" does not stop one being added, and an
// empty message becomes a lone full stop.
TEST(ErrorBoxTextTest, AddsOneFullStop) {
  const std::pair<std::string, std::string> cases[] = {
      {"'ten' is not a valid integer value", "'ten' is not a valid integer value."},
      {"Cannot open file C:\\x.log", "Cannot open file C:\\x.log."},
      {"Already ends.", "Already ends."},
      {"", "."},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(ErrorBoxText(message), shown);
}

}  // namespace
