/*
 * Checks how a license file's bytes become the text shown, with LF turned into CRLF, and which
 * files are refused for being absent or too large. LicenseFileProblem names the problem and
 * ReadLicenseText throws it as an Exception, so the same cases run through both.
 */
#include "app/license_text.h"

#include <gtest/gtest.h>

#include "config/app_list.h"
#include "platform/errors.h"
#include "test_dir.h"

namespace {

TEST(WithCrLfTest, EveryLineEndsInCrLf) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\r\nb\nc", "a\r\nb\r\nc"},  // mixed
      {"\n\n", "\r\n\r\n"},
      {"a\rb", "a\rb"},  // a lone CR is no line end of either kind
      {"", ""},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(WithCrLf(text), shown) << text;
}

TEST(LicenseTextTest, SizeLimitAndMissingFile) {
  const struct {
    int64_t size;  // -1: no file
    const char* problem;
  } cases[] = {
      {-1, "not found"},
      {0, ""},
      {kMaxLicenseBytes, ""},
      {kMaxLicenseBytes + 1, "1048577 bytes, larger than the 1048576 bytes a license may have"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    // A new folder per case: a license.txt left by an earlier case would hide the "not found" one.
    TestDir dir;
    const std::string path = dir.path() + "license.txt";
    if (c.size >= 0) dir.Write("license.txt", std::string(static_cast<size_t>(c.size), 'x'));
    EXPECT_EQ(LicenseFileProblem(path), c.problem);
    if (*c.problem) {
      try {
        ReadLicenseText(path);
        FAIL() << "no error";
      } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "The license " + path + " cannot be shown: " + c.problem);
      }
    } else {
      // The text is a run of 'x' with no line ends, so the conversion adds nothing and the sizes
      // must match.
      EXPECT_EQ(ReadLicenseText(path).size(), static_cast<size_t>(c.size));
    }
  }
}

TEST(LicenseTextTest, ReadsTheBytesWithCrLf) {
  TestDir dir;
  dir.Write("l.txt", "Terms\n\xE9t\xE9\r\nEnd");  // code-page bytes pass unchanged
  EXPECT_EQ(ReadLicenseText(dir.path() + "l.txt"), "Terms\r\n\xE9t\xE9\r\nEnd");
}

}  // namespace
