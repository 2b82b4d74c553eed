#include "native_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <type_traits>

namespace {

namespace fs = std::filesystem;

// A UTF-8 name (as arguments and the program's own folder come) goes to the
// system's form and back unchanged, and its parts stay whole.
TEST(NativePath, AUtf8NameGoesToTheSystemAndBackWhole) {
  const std::string folder = "\xE7\xA8\x8B\xE5\xBA\x8F";  // 程序
  const fs::path table = zt::native_path(folder) / "GB2BIG.TAB";
  EXPECT_EQ(zt::name_of(table.filename()), "GB2BIG.TAB");
  EXPECT_EQ(zt::name_of(table.parent_path()), folder);
  if constexpr (std::is_same_v<fs::path::value_type, wchar_t>) {
    EXPECT_EQ(zt::native_path(folder).native(), std::wstring(L"\u7A0B\u5E8F"));
  } else {
    EXPECT_EQ(zt::native_path(folder).native(), folder);
  }
}

// A POSIX name is bytes: a GB name that is not UTF-8 goes through as it is.
TEST(NativePath, APosixNameKeepsBytesThatAreNotUtf8) {
  if constexpr (!std::is_same_v<fs::path::value_type, char>) {
    GTEST_SKIP() << "Windows names are UTF-16; a name that is not UTF-8 is read in a code page";
  } else {
    const std::string gb_name = "\xB3\xCC\xD0\xF2.gb";  // 程序.gb in GB 2312
    EXPECT_EQ(zt::native_path(gb_name).native(), gb_name);
    EXPECT_EQ(zt::name_of(zt::native_path("a") / gb_name), "a/" + gb_name);
  }
}

}  // namespace
