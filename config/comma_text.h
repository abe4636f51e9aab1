// Splitting a list of names written as comma text.
#pragma once

#include <string>

#include "sys/string_list.h"

// Blanks (codes 1 to 32) separate items as commas do; an item that begins
// with a double quote runs to the next undoubled double quote, "" inside it
// standing for one quote, and may hold blanks and commas. Two commas give an
// empty item between them, a leading comma an empty first item, a trailing
// comma nothing. A quote without its closing partner takes the rest of the
// text. Bytes above 127 are ordinary item bytes, so no double-byte character
// of the ANSI code page is ever split (their second bytes are never blanks,
// commas or quotes).
StringList SplitCommaText(const std::string& text);
