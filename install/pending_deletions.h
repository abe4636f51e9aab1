// Deletions that Windows will carry out at its next start, as an earlier
// removal of the same installation asked for them (its uninstall.exe and
// its folder, through the system's list of pending file operations and
// wininit.ini). An installation that writes those paths again before the
// restart takes them back off both lists, or the restart would delete the
// new uninstall.exe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The system's list: this value of the key
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Session Manager.
inline constexpr char kPendingRenamesValue[] = "PendingFileRenameOperations";
inline constexpr uint32_t kRegMultiSz = 7;

// The list's pairs (source, then target; an empty target deletes the
// source; sources are written "\??\C:\...") without every deletion of one
// of paths. Paths match as Windows names do (ASCII case, either separator,
// trailing separators aside). A list that is not made of pairs is returned
// unchanged: what is not understood is not edited.
std::vector<std::string> WithoutPendingDeletions(const std::vector<std::string>& operations,
                                                 const std::vector<std::string>& paths);

// The REG_MULTI_SZ bytes of a list of strings and back: each string ends in
// a NUL byte, and one more NUL ends the list.
std::vector<std::string> SplitMultiString(const std::string& data);
std::string JoinMultiString(const std::vector<std::string>& strings);

// wininit.ini's text without the "NUL=<path>" lines of its [rename]
// sections that name one of paths (matched as above); every other byte,
// the section headers included, stays as it was.
std::string WithoutWininitDeletions(const std::string& text, const std::vector<std::string>& paths);

// Takes paths (and their short forms) off both lists: the registry value
// above and wininit.ini in the Windows directory. Each is rewritten only
// when it changes; a missing value or file is nothing to do. Raises
// Exception "Cannot cancel the deletion of <first path> planned for the
// next start of Windows" when a list that names one of them cannot be
// rewritten.
void CancelPendingDeletions(const std::vector<std::string>& paths);

// Takes every deletion of folder, or of a path inside it, off the system's
// list (the registry value above): a backup folder removed now, whose
// deletions planned earlier would otherwise take what a later run keeps
// under the same names. Raises Exception as CancelPendingDeletions does.
void CancelPendingDeletionsBelow(const std::string& folder);
