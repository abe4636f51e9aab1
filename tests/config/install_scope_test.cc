/*
 * Checks how the scope value is parsed and which destinations each scope accepts.
 * ParseInstallScope throws on an unknown value, while DestinationProblem reports through its
 * return value: an empty string means the destination fits.
 */
#include "config/install_scope.h"

#include <gtest/gtest.h>

#include "platform/errors.h"

namespace {

TEST(InstallScope, ReadsTheValueOfSetupIni) {
  const struct {
    const char* value;
    InstallScope scope;
  } cases[] = {
      {"", InstallScope::kMachine},        {"machine", InstallScope::kMachine},
      {"Machine", InstallScope::kMachine}, {"user", InstallScope::kUser},
      {"USER", InstallScope::kUser},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInstallScope(c.value), c.scope) << c.value;
}

// A medium meant for one user must not install for the machine by a typo.
TEST(InstallScope, RefusesAnyOtherValueNamingIt) {
  // Several of these contain a valid word, so the value has to match as a whole and not by a
  // prefix or a part.
  for (const char* value : {"users", "current user", "per-user", "0", "machine,user"}) {
    try {
      ParseInstallScope(value);
      ADD_FAILURE() << value << " was taken";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()),
                "scope \"" + std::string(value) + "\" is neither \"machine\" nor \"user\"");
    }
  }
}

TEST(InstallScope, DestinationRulesOfEachScope) {
  // No row fits both scopes: a drive or a leading separator suits the machine, a plain relative
  // path the user. The last four fit neither; Vendor\..\..\Tools goes one level down and two up,
  // and con is a reserved device name on Windows.
  const struct {
    const char* dest;
    bool fits_machine;
    bool fits_user;
  } cases[] = {
      {"C:\\Program Files\\Tools", true, false},
      {"D:/Apps/Tools", true, false},
      {"\\\\server\\share\\Tools", true, false},
      {"\\Tools", true, false},  // rooted on the current drive: not relative
      {"C:Tools", true, false},  // a drive: never below the user's folder
      {"Tools", false, true},
      {"Vendor\\Tools", false, true},
      {"Vendor/Tools", false, true},
      {"..\\Tools", false, false},
      {"Vendor\\..\\..\\Tools", false, false},
      {"Tools\\", false, false},
      {"con", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DestinationProblem(InstallScope::kMachine, c.dest).empty(), c.fits_machine) << c.dest;
    EXPECT_EQ(DestinationProblem(InstallScope::kUser, c.dest).empty(), c.fits_user) << c.dest;
  }
}

TEST(InstallScope, ProblemsNameTheDestination) {
  // Only a fragment holding the quoted destination is looked for, so the text around it may
  // change.
  EXPECT_NE(DestinationProblem(InstallScope::kMachine, "Tools").find("\"Tools\" is relative"),
            std::string::npos);
  EXPECT_NE(DestinationProblem(InstallScope::kUser, "C:\\Tools")
                .find("\"C:\\Tools\" must name a folder below the user's programs folder"),
            std::string::npos);
}

}  // namespace
