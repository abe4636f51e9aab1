// The packet of the run-length coding, for both of its sides (the decoding
// filter and mkpkg's encoder) and for the tests and fuzz targets that
// check them. A packet starts with a control byte: its low 7 bits are a
// count n; with bit 7 clear (a literal) the n bytes that follow are output
// unchanged, with bit 7 set (a repeat) the one value byte that follows is
// output n times.
#pragma once

#include <cstdint>

constexpr uint8_t kRleRepeatBit = 0x80;
constexpr uint8_t kRleCountMask = 0x7F;
// The longest run one packet covers.
constexpr int kRleMaxCount = kRleCountMask;

inline bool IsRleRepeat(uint8_t control) { return (control & kRleRepeatBit) != 0; }
inline int RleCount(uint8_t control) { return control & kRleCountMask; }
