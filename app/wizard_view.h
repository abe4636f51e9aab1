// What each page of the wizard shows: the captions and which controls are
// visible or enabled. The window applies a PageView to its controls; keeping
// the table here lets it be checked without a window.
#pragma once

#include <array>
#include <string>

// spLicense stands between spChoose and spFolder, for an application with a
// license; its number only names it.
enum WizardPage { spChoose = 1, spFolder = 2, spInstalling = 3, spDone = 4, spLicense = 5 };

struct PageView {
  std::string label;          // Label1
  std::string button1;        // Button1: Next (with " >>") or Finish
  bool button1_enabled = true;
  std::string button2;        // Button2: Cancel
  bool button2_visible = true;
  bool choice_visible = false;  // the application list, in Edit1's place
  bool edit_visible = false;    // Edit1, the destination
  bool gauge_visible = false;   // Gauge1
  bool browse_visible = false;  // Button3, the folder picker
  std::string button4;          // Button4, reveals the destination
  bool button4_visible = false;
  bool license_visible = false;  // the license text, above the panel
  std::string accept;            // the accept box
  bool accept_visible = false;
  bool back_visible = false;  // back to page 1
  std::string run;            // the run box
  bool run_visible = false;
};

// What an application's optional keys add to the pages.
struct PageOptions {
  std::string accept;     // the accept box's text
  bool accepted = false;  // whether it is checked: Next waits for it
  std::string run;        // the run box's text, "%" replaced; "" shows none
};

// locale is indexed by [locale] key number; pgroup replaces every "%" in the
// texts of pages 2 and 3. On page 2 the destination starts hidden behind
// Button4; dest_revealed gives the state after Button4 was pressed.
PageView ViewOfPage(WizardPage page, const std::array<std::string, 10>& locale,
                    const std::string& pgroup, bool dest_revealed = false,
                    const PageOptions& options = {});

// The caption of the back button of the license page.
inline constexpr char kBackCaption[] = "<<";

// Whether the desktop box shows: on page 2, for an application with
// desktop shortcuts. It starts checked.
inline bool DesktopBoxShown(WizardPage page, bool has_desktop_links) {
  return page == spFolder && has_desktop_links;
}

// The text of the standard error box: the message with a full stop added
// unless it already ends in one.
std::string ErrorBoxText(const std::string& message);
