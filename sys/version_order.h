// The order of two version texts, as publishers write them ("1.9",
// "1.10", "2.0.1", "3.2-rc1", "1.0a"), for telling an older version from a
// newer one.
//
// The rule:
//   - A version is a row of parts separated by '.', '-', '_' or '+';
//     blanks around the whole are dropped.
//   - A part that begins with digits compares by that number first (any
//     number of digits, leading zeros aside: "1.10" > "1.9", "1.010" =
//     "1.10"), then by the text after the digits, ASCII case ignored, no
//     text first ("1.0" < "1.0a" < "1.0b").
//   - A part without leading digits ("beta", "rc1") comes before every
//     part that has them, and such parts compare as text, ASCII case
//     ignored; so a pre-release marker makes a version older than the
//     version without it ("2.0-rc1" < "2.0" < "2.0.1").
//   - A missing part counts as "0": "2" = "2.0" = "2.0.0".
//   - Empty parts (two separators in a row) count as "0" too.
#pragma once

#include <string>

// Negative when a is older than b, 0 when they are one version, positive
// when a is newer.
int CompareVersions(const std::string& a, const std::string& b);
