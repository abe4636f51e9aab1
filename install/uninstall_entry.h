// The application's entry in the system's list of installed programs: the
// key named by the program group beneath
// HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall.
#pragma once

#include <string>

#include "platform/registry.h"

// Opens the Uninstall key one level at a time, creating missing keys when
// create is set (and the registry object allows it). False when any level
// cannot be opened.
bool OpenUninstallKey(Registry& registry, bool create);

// Whether the group's entry exists.
bool UninstallEntryExists(const std::string& group);

// Deletes the group's entry with everything beneath it. Failures are passed
// over: the key may be gone already, or the account may not write there.
// The caller makes sure group is a plain name of one key.
void DeleteUninstallEntry(const std::string& group, bool create_path);
