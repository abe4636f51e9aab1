// The installation that an install.log already standing in the destination
// records, read before a new installation replaces that log, so that what
// the earlier version installed and the new one lacks can go with the
// upgrade.
//
// A log counts only when it reads whole and names the same program group
// (ASCII case ignored, as Windows compares folder and key names). Any other
// log (damaged, cut short, unreadable, another application's) is left
// alone: the new installation goes on as a plain one, and the notice says
// why. Of a log that counts, only the entries inside the destination or the
// group's folder (InstallPlaces, as for the uninstaller) are kept; the
// others are passed over, and so are those reached through a link or
// junction, which the notices name. So is an entry with a name Windows
// cannot hold (a device such as "nul", a '?'), which no upgrade could move
// aside; the notice names the first such entry and counts the rest.
#pragma once

#include <string>

#include "sys/string_list.h"

struct EarlierInstallation {
  bool counts = false;  // the log read whole and names the group
  StringList entries;  // the files and shortcuts it may touch, as logged
  std::string notice;  // why a log or some of its entries were left alone, or ""
  StringList passed_over;  // a notice for each entry reached through a link
};

// Reads JoinPath(dest, "install.log"). No log there (or an empty dest):
// no entries and no notice. Never raises for the log's content; the
// install log's state is left closed.
EarlierInstallation ReadEarlierInstallation(const std::string& dest, const std::string& group);

// The entries of earlier that name an existing file which the new
// installation does not write: ours lists every path it writes (its files,
// shortcuts, install.log, uninstall.exe). Paths are compared in full form,
// ASCII case and '/' against '\' aside. A path named twice comes once.
StringList FilesTheNewVersionLacks(const StringList& earlier, const StringList& ours);

// After the files an upgrade removed are gone: removes each one's folder
// and the folders above it while they are empty and lie below dest or are
// (or lie below) the group's folder, and no link or junction is on their
// way (InstallPlaces::LinkOnTheWay), so nothing is removed through one.
// dest itself stays.
void RemoveFoldersLeftEmpty(const StringList& removed, const std::string& dest,
                            const std::string& group);
