// The fields our files are made of, read from and written to streams:
// 32-bit little-endian integers, counted strings and CR LF text lines.
// Short reads raise EReadError, short writes EWriteError.
#pragma once

#include <cstdint>
#include <string>

#include "platform/stream.h"

// A 32-bit little-endian signed count, then that many bytes; a count of 0 or
// less is the empty text. Raises EReadError when the stream ends early.
std::string ReadCountedString(Stream& stream);
void WriteCountedString(Stream& stream, const std::string& text);

// 32-bit little-endian integers, as every count and size in our files.
int32_t ReadInt32(Stream& stream);
void WriteInt32(Stream& stream, int32_t value);

// The text's bytes followed by CR LF.
void WriteTextLine(const std::string& text, Stream& stream);
