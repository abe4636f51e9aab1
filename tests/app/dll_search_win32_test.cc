// Libraries loaded on demand come from the system folder only, once the
// search is restricted: a library beside the program is not taken.
#include "app/dll_search_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// planted_test.dll is built into the test program's own folder, where the
// usual search looks first.
TEST(LibrarySearch, ALibraryBesideTheProgramIsNoLongerLoaded) {
  HMODULE before = LoadLibraryA("planted_test.dll");
  ASSERT_NE(before, nullptr) << "the usual search should find the library beside the program";
  FreeLibrary(before);

  ASSERT_TRUE(RestrictLibrarySearch());
  EXPECT_EQ(LoadLibraryA("planted_test.dll"), nullptr);
  // System libraries still load.
  HMODULE system = LoadLibraryA("version.dll");
  EXPECT_NE(system, nullptr);
  if (system != nullptr) FreeLibrary(system);
}

}  // namespace
