// The license an application asks the user to accept before it is
// installed: a plain text file on the medium, in the medium's code page,
// with CRLF or LF line ends.
#pragma once

#include <string>

// Why the license file at path cannot be shown, or "" when it can: "not
// found", or "N bytes, larger than the 1048576 bytes a license may have"
// (kMaxLicenseBytes of config/app_list.h).
std::string LicenseFileProblem(const std::string& path);

// The text of the license at path, every line ending in CRLF as a
// multi-line edit box needs (a lone LF becomes CRLF, CRLF stays). Raises
// Exception "The license <path> cannot be shown: <problem>" when
// LicenseFileProblem names one, and the file layer's error when it cannot
// be read.
std::string ReadLicenseText(const std::string& path);

// text with each LF that no CR precedes turned into CRLF.
std::string WithCrLf(const std::string& text);
