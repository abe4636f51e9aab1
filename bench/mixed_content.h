// Test data for the benchmarks: byte streams that look like package content
// (long runs beside incompressible stretches). The same variant gives the same bytes on every machine and
// every run, so figures from different days compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Fills out[0, size) with alternating runs of one byte (4 to 400 long) and
// stretches of random bytes (1 to 400 long).
void FillMixedContent(uint8_t* out, size_t size, uint64_t variant);
std::string MixedContent(size_t size, uint64_t variant);
