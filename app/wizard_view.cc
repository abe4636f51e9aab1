#include "app/wizard_view.h"

#include "sys/string_utils.h"

PageView ViewOfPage(WizardPage page, const std::array<std::string, 10>& locale,
                    const std::string& pgroup, bool dest_revealed, const PageOptions& options) {
  PageView view;
  view.button1 = locale[1] + " >>";
  view.button2 = locale[2];
  switch (page) {
    case spChoose:
      view.label = locale[4];
      view.choice_visible = true;
      break;
    case spFolder:
      view.label = ReplaceAll(locale[8], "%", pgroup);
      view.button4 = locale[9];
      view.button4_visible = !dest_revealed;
      view.edit_visible = dest_revealed;
      view.browse_visible = dest_revealed;
      break;
    case spInstalling:
      view.label = ReplaceAll(locale[5], "%", pgroup);
      view.gauge_visible = true;
      view.button1_enabled = false;
      break;
    case spDone:
      view.label = locale[6];
      view.button1 = locale[3];
      view.button2_visible = false;
      view.run = options.run;
      view.run_visible = !options.run.empty();
      break;
    case spLicense:
      view.license_visible = true;
      view.accept = options.accept;
      view.accept_visible = true;
      view.back_visible = true;
      view.button1_enabled = options.accepted;
      break;
  }
  return view;
}

std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && message.back() == '.') return message;
  return message + ".";
}
