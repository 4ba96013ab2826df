// The run-time library table: registration by name without regard to case, loads and frees,
// removal while loaded, and the table's limits.
#include "Os/OsLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

int s_entry;

void* Lookup(const char* name) {
  return strcmp(name, "Entry") == 0 ? &s_entry : nullptr;
}

}  // namespace

TEST(OsLibrary, LoadsOnlyWhatIsRegistered) {
  EXPECT_EQ(OsLoadLibrary("missing.dll"), nullptr);
  EXPECT_EQ(OsLoadLibrary(nullptr), nullptr);
  ASSERT_EQ(OsLibraryRegister("Test.dll", Lookup), 1);
  OsLibrary* lib = OsLoadLibrary("TEST.DLL");
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(OsGetProcAddress(lib, "Entry"), &s_entry);
  EXPECT_EQ(OsGetProcAddress(lib, "Other"), nullptr);
  EXPECT_EQ(OsGetProcAddress(nullptr, "Entry"), nullptr);
  EXPECT_EQ(OsLibraryLoadCount(), 1u);

  // Removed while loaded: no more loads, no more entry points, the holder still frees it.
  ASSERT_EQ(OsLibraryRegister("test.dll", nullptr), 1);
  EXPECT_EQ(OsLoadLibrary("test.dll"), nullptr);
  EXPECT_EQ(OsGetProcAddress(lib, "Entry"), nullptr);
  OsFreeLibrary(lib);
  EXPECT_EQ(OsLibraryLoadCount(), 0u);
  OsFreeLibrary(lib);   // a second free changes nothing
  EXPECT_EQ(OsLibraryLoadCount(), 0u);
}

TEST(OsLibrary, TableLimits) {
  EXPECT_EQ(OsLibraryRegister(std::string(OS_LIBRARY_NAME_CHARS, 'x').c_str(), Lookup), 0);
  EXPECT_EQ(OsLibraryRegister(nullptr, Lookup), 0);
  for (uint32_t i = 0; i < OS_MAX_LIBRARIES; ++i)
    ASSERT_EQ(OsLibraryRegister(("lib" + std::to_string(i)).c_str(), Lookup), 1) << i;
  EXPECT_EQ(OsLibraryRegister("one.too.many", Lookup), 0);
  EXPECT_EQ(OsLibraryRegister("lib3", Lookup), 1) << "a registered name may be registered again";
  for (uint32_t i = 0; i < OS_MAX_LIBRARIES; ++i)
    OsLibraryRegister(("lib" + std::to_string(i)).c_str(), nullptr);
  EXPECT_EQ(OsLibraryRegister("one.too.many", Lookup), 1);
  OsLibraryRegister("one.too.many", nullptr);
}
