// Converting text between the host's own encoding, in which its files are
// named and its consoles print (UTF-8 on POSIX, the ANSI code page on
// Windows), and a given Windows code page, the encoding of the names and
// INI texts that setup reads with the system's ANSI calls. Code pages are
// given by their Windows number (1252, 1250, 932, ...).
#pragma once

#include <string>

// Whether this machine can convert to and from code page cp.
bool CodePageKnown(int cp);

// host_text in code page cp, into *out. False when host_text is not valid
// in the host's encoding or holds a character cp has no byte for (nothing
// is ever replaced by a look-alike or a question mark); *out is then
// of no use.
bool ToCodePage(const std::string& host_text, int cp, std::string* out);

// text in code page cp in the host's encoding, into *out. False when a byte
// or sequence has no meaning in cp or the host cannot spell a character.
bool FromCodePage(const std::string& text, int cp, std::string* out);
