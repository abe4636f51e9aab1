// The catalogue of installable applications, read from one INI file per
// application beside the program.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/comma_text.h"
#include "config/install_scope.h"

// Where an application comes from and goes to.
struct DataPost {
  std::string Arc;     // package archive, relative to the program's folder
  std::string Dest;    // default destination folder
  std::string PGroup;  // program group: shortcut folder, log and registry name
};

// What the list of installed programs shows about an application beyond its
// name, from optional [data] keys; an empty text means the key is missing or
// empty, and then the uninstall entry gets no such value.
struct AppDetails {
  std::string Version;    // [data] version:   DisplayVersion
  std::string Publisher;  // [data] publisher: Publisher
  std::string Url;        // [data] url:       URLInfoAbout
  std::string Icon;       // [data] icon:      DisplayIcon, relative to the destination
};

// The optional [data] keys behind AppDetails, in the order they are written.
// Readers and writers of application INI files (the catalogue, mkpkg's
// description and medium) all go through this table, so a key added here is
// read, sayable in a description and written to a medium at once.
struct AppDetailKey {
  const char* key;
  std::string AppDetails::*field;
};
inline constexpr AppDetailKey kAppDetailKeys[] = {{"version", &AppDetails::Version},
                                                  {"publisher", &AppDetails::Publisher},
                                                  {"url", &AppDetails::Url},
                                                  {"icon", &AppDetails::Icon}};

// What `mkpkg medium` recorded about the archive it wrote, from the
// optional [data] keys "arcsize" (its length in bytes, decimal) and
// "arccrc" (the CRC-64 of all its bytes, 16 hexadecimal digits). Empty when
// the key is missing: media made before the record install as before.
struct ArchiveRecord {
  std::string Size;
  std::string Crc;
};
inline constexpr char kArchiveSizeKey[] = "arcsize";
inline constexpr char kArchiveCrcKey[] = "arccrc";

// The [data] keys of what the wizard offers beyond installing: a license to
// accept before page 2, a program to start on Finish. Both are optional.
inline constexpr char kLicenseKey[] = "license";
inline constexpr char kRunKey[] = "run";
// The largest license text a medium may carry.
inline constexpr int64_t kMaxLicenseBytes = 1 << 20;
// [links] desktopN: "1" puts shortcut N on the desktop too; "0" or nothing
// does not; any other value is refused with kLinkDesktopValues.
inline constexpr char kLinkDesktopKey[] = "desktop";
inline constexpr char kLinkDesktopValues[] =
    ": 1 puts the shortcut on the desktop, 0 or nothing does not";

// One installable application.
struct AppItem {
  // More shortcuts than any real application has; a larger [links] count is
  // refused.
  static constexpr int32_t kMaxLinks = 1000;
  DataPost Info;
  AppDetails Details;
  ArchiveRecord Record;
  // [data] license: a text file on the medium, relative to the program's
  // folder; "" when the application has none.
  std::string License;
  // [data] run: one of the archive's files, relative to the destination;
  // "" when nothing is offered to start.
  std::string Run;
  int32_t LinkCount = 0;   // as read, also when 0 or negative
  StringList LinkTargets;  // relative to the destination folder
  StringList LinkNames;    // relative to the program group, without ".lnk"
  // [links] desktopN=1: shortcut N goes on the desktop as well, named by the
  // last part of its name. Empty or shorter than LinkCount when no such key
  // is there; a missing entry means false.
  std::vector<bool> LinkDesktop;
  // Whether the desktop shortcuts are made: the wizard's desktop box, which
  // starts checked; the unattended runs keep the default.
  bool DesktopLinks = true;
  // The medium's, from setup.ini; not part of the application's INI.
  InstallScope Scope = InstallScope::kMachine;
};

// Whether shortcut i (0-based) of item goes on the desktop too.
inline bool LinkOnDesktop(const AppItem& item, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < item.LinkDesktop.size() && item.LinkDesktop[i];
}

// The name of a shortcut's desktop twin, without ".lnk": the last part of
// its name below the program group ("Tools\Viewer" gives "Viewer").
inline std::string DesktopLinkName(const std::string& link_name) {
  return link_name.substr(link_name.find_last_of("\\/") + 1);
}

// Whether any of item's shortcuts goes on the desktop: the wizard then
// offers its desktop box.
inline bool HasDesktopLinks(const AppItem& item) {
  for (int32_t i = 0; i < item.LinkCount; ++i) {
    if (LinkOnDesktop(item, i)) return true;
  }
  return false;
}

// The catalogue: Items[i] describes name i; slots from Count on mean nothing.
struct AppList {
  static constexpr int32_t kCapacity = 64;
  int32_t Count = 0;
  std::array<AppItem, kCapacity> Items;
};

// Reads "<program_dir><name>.ini" for every name into apps, in order.
// More names than the catalogue holds are refused before anything changes.
// A [links] count that is not a number raises EConvertError, one above
// AppItem::kMaxLinks raises Exception "Too many shortcuts: [links]
// count=<n>, at most <limit> are allowed" before any link key is read. Count
// then holds the number of names, earlier slots are complete, the failing
// slot has its Info and Details and nothing else, later slots are untouched.
// A [data] license or run that is not a plain relative path (absolute, a
// drive, "..", anything that leaves its folder) raises Exception "<name>.ini:
// [data] <key>: unsafe path "<value>" (<reason>)" once the slot's strings
// are read (the slot is then complete).
// A [links] desktopN other than 1, 0 or empty raises Exception
// "[links] desktopN=<value>: 1 puts the shortcut on the desktop, 0 or nothing
// does not".
void LoadAppList(const StringList& names, AppList& apps, const std::string& program_dir);
