// The application's entry in the system's list of installed programs: the
// key named by the program group beneath
// Software\Microsoft\Windows\CurrentVersion\Uninstall of the scope's root
// (UninstallRoot: HKEY_LOCAL_MACHINE for the machine, HKEY_CURRENT_USER for
// one user).
#pragma once

#include <cstdint>
#include <string>

#include "config/app_list.h"
#include "config/install_scope.h"
#include "platform/registry.h"

// Opens the Uninstall key one level at a time, creating missing keys when
// create is set (and the registry object allows it). False when any level
// cannot be opened.
bool OpenUninstallKey(Registry& registry, bool create);

// Whether the group's entry exists.
bool UninstallEntryExists(const std::string& group, InstallScope scope = InstallScope::kMachine);

// Deletes the group's entry with everything beneath it. Failures are passed
// over: the key may be gone already, or the account may not write there.
// The caller makes sure group is a plain name of one key.
void DeleteUninstallEntry(const std::string& group, bool create_path,
                          InstallScope scope = InstallScope::kMachine);

// What the list of installed programs shows for one installation.
struct UninstallEntryFacts {
  std::string uninstaller;    // full path of uninstall.exe
  int64_t installed_bytes = 0;  // every byte the installation wrote
  std::string install_date;   // YYYYMMDD
};

// Opens (creating where missing) the Uninstall key of the item's Scope and
// the item's entry
// beneath it, deletes every value an earlier entry had (ERegistryException
// "Failed to delete value '<name>'" when one cannot go), and writes every
// value:
//   DisplayName          = PGroup
//   UninstallString      = the uninstaller in double quotes
//   QuietUninstallString = the same followed by " /quiet"
//   InstallLocation      = the destination, ending in a backslash
//   DisplayIcon          = the destination joined with Details.Icon, or the
//                          uninstaller when the application names no icon
//   EstimatedSize        = DWORD, installed_bytes in KiB rounded up
//   InstallDate          = install_date
//   NoModify, NoRepair   = DWORD 1
//   DisplayVersion, Publisher, URLInfoAbout = Details.Version, .Publisher,
//                          .Url, each only when not empty
// The destination is the folder of the uninstaller, so a Dest with or
// without a trailing backslash writes the same values. A value that cannot
// be written raises ERegistryException "Failed to set data for '<name>'";
// DisplayName is written first.
void WriteUninstallEntry(const AppItem& item, const UninstallEntryFacts& facts);

// bytes in KiB, rounded up and held at the largest DWORD.
uint32_t EstimatedSizeKiB(int64_t bytes);

// The local date of today as YYYYMMDD.
std::string TodayAsInstallDate();
