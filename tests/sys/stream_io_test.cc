#include "sys/stream_io.h"

#include <gtest/gtest.h>

#include "memory_stream.h"
#include "platform/errors.h"

namespace {

struct ReadCase {
  std::string bytes;
  bool fails;
  std::string text;
  int64_t consumed;
};

TEST(CountedString, Read) {
  const ReadCase cases[] = {
      {std::string("\x03\0\0\0abc", 7), false, "abc", 7},
      {std::string("\0\0\0\0xyz", 7), false, "", 4},
      {std::string("\xff\xff\xff\xff" "abc", 7), false, "", 4},
      {std::string("\x05\0\0\0ab", 6), true, "", 0},
      {std::string("\x05\0", 2), true, "", 0},
      {std::string("\xff\xff\xff\x7f" "ab", 6), true, "", 0},  // huge count, short stream
  };
  for (const ReadCase& c : cases) {
    MemoryStream stream(c.bytes);
    if (c.fails) {
      try {
        ReadCountedString(stream);
        ADD_FAILURE() << "no error";
      } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
      }
      continue;
    }
    EXPECT_EQ(ReadCountedString(stream), c.text);
    EXPECT_EQ(stream.Position(), c.consumed);
  }
}

TEST(CountedString, WriteAndTextLine) {
  MemoryStream stream;
  WriteCountedString(stream, "");
  WriteCountedString(stream, "abc");
  WriteTextLine("", stream);
  WriteTextLine("[rename]", stream);
  EXPECT_EQ(stream.bytes(), std::string("\0\0\0\0\x03\0\0\0abc\r\n[rename]\r\n", 23));
}

TEST(CountedString, ShortWriteRaises) {
  MemoryStream stream;
  stream.set_limit(5);
  try {
    WriteCountedString(stream, "abc");
    ADD_FAILURE() << "no error";
  } catch (const EWriteError& e) {
    EXPECT_STREQ(e.what(), "Stream write error");
  }
}

}  // namespace
