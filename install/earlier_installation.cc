#include "install/earlier_installation.h"

#include <exception>

#include "install/install_log.h"
#include "install/install_places.h"
#include "platform/env.h"
#include "platform/names.h"
#include "sys/path_utils.h"

namespace {

std::string LeftAlone(const std::string& log, const std::string& why) {
  return "The earlier installation's log " + log + " " + why +
         "; its files are left as they are and this installs as a fresh installation.";
}

}  // namespace

EarlierInstallation ReadEarlierInstallation(const std::string& dest, const std::string& group) {
  EarlierInstallation earlier;
  const std::string log = JoinPath(dest, "install.log");
  if (dest.empty() || !Env::Default().FileExists(log)) return earlier;
  std::string logged_group;
  StringList logged;
  try {
    logged_group = LogOpen(log);
    logged = LogReadEntries();
  } catch (const std::exception& e) {
    // The log is damaged or locked: nothing it says can be trusted.
    earlier.notice = LeftAlone(log, "cannot be read (" + std::string(e.what()) + ")");
    return earlier;
  }
  if (!EqualsIgnoringAsciiCase(logged_group, group)) {
    earlier.notice = LeftAlone(log, "belongs to the program group \"" + logged_group +
                                        "\", not \"" + group + "\"");
    return earlier;
  }
  const InstallPlaces places(dest, group);
  for (const std::string& path : logged) {
    if (places.Holds(path)) earlier.entries.push_back(path);
  }
  return earlier;
}
