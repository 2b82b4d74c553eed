/*
 * Windows path rules are checked as plain string work, with no file touched. Splitting and joining
 * are tested together, because the joined form must still name the same place; roots and device
 * names are tested apart, as neither leaves an ordinary file to write.
 */
#include "windows_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Each name split as the writer splits it: the folder the temporary goes in,
// the last part, and the two joined back together as the writer names the
// temporary's place.
TEST(WindowsNames, SplitIntoFolderAndLastPart) {
  // The joined text may differ from the path given: a bare "x" gains the folder ".", a run of
  // separators before the last part shrinks to one, and "dir/sub/x" comes back as "dir/sub\x".
  struct Case {
    std::string_view path, folder, base, joined;
  };
  // A root keeps its own ending and the join adds no second separator to it. "C:x" must stay
  // "C:x", since "C:\x" would mean the top of the drive instead of its current folder.
  const Case cases[] = {
      {"x", ".", "x", ".\\x"},
      {"dir\\x", "dir", "x", "dir\\x"},
      {"dir/sub/x", "dir/sub", "x", "dir/sub\\x"},
      {"dir\\\\/x", "dir", "x", "dir\\x"},
      {"C:x", "C:", "x", "C:x"},
      {"c:dir\\x", "c:dir", "x", "c:dir\\x"},
      {"C:\\x", "C:\\", "x", "C:\\x"},
      {"C:/x", "C:/", "x", "C:/x"},
      {"C:\\\\x", "C:\\", "x", "C:\\x"},
      {"C:\\dir\\x.txt", "C:\\dir", "x.txt", "C:\\dir\\x.txt"},
      {"\\x", "\\", "x", "\\x"},
      {"/x", "/", "x", "/x"},
      {"\\\\server\\share\\x", "\\\\server\\share\\", "x", "\\\\server\\share\\x"},
      {"//server/share/dir/x", "//server/share/dir", "x", "//server/share/dir\\x"},
      {"\\\\?\\C:\\dir\\x", "\\\\?\\C:\\dir", "x", "\\\\?\\C:\\dir\\x"},
      {"\\\\?\\C:\\x", "\\\\?\\C:\\", "x", "\\\\?\\C:\\x"},
      {"\\\\?\\UNC\\server\\share\\x", "\\\\?\\UNC\\server\\share\\", "x",
       "\\\\?\\UNC\\server\\share\\x"},
      // Chinese names in UTF-8: their bytes are never separators.
      {"C:\\\xE4\xB8\xAD\xE6\x96\x87\\\xE5\xAD\x97.DIC", "C:\\\xE4\xB8\xAD\xE6\x96\x87",
       "\xE5\xAD\x97.DIC", "C:\\\xE4\xB8\xAD\xE6\x96\x87\\\xE5\xAD\x97.DIC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path));
    EXPECT_EQ(zt::windows_folder_of(c.path), c.folder);
    EXPECT_EQ(zt::windows_base_of(c.path), c.base);
    EXPECT_EQ(zt::windows_join(zt::windows_folder_of(c.path), zt::windows_base_of(c.path)),
              c.joined);
  }
}

// A root alone, or a name that ends with a separator, has no last part: no
// file can be written under it.
TEST(WindowsNames, ARootOrAFolderHasNoLastPart) {
  struct Case {
    std::string_view path;
    std::size_t root;
  };
  const Case cases[] = {
      {"C:", 2},
      {"C:\\", 3},
      {"\\", 1},
      {"dir\\", 0},
      {"\\\\server\\share", 14},
      {"\\\\server\\share\\", 15},
      {"\\\\?\\C:\\", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path));
    EXPECT_EQ(zt::windows_root_length(c.path), c.root);
    EXPECT_EQ(zt::windows_base_of(c.path), "");
  }
}

TEST(WindowsNames, ReservedNamesAreDevicesInAnyFolderCaseAndExtension) {
  for (const std::string_view name : {"CON",
                                      "con",
                                      "Nul",
                                      "NUL.txt",
                                      "nul.tar.gz",
                                      "PRN",
                                      "AUX",
                                      "COM1",
                                      "com9",
                                      "LPT1",
                                      "lpt9.dat",
                                      "CONIN$",
                                      "conout$",
                                      "NUL ",
                                      "NUL .txt",
                                      "NUL:",
                                      "COM\xC2\xB9",
                                      "C:NUL",
                                      "C:\\dir\\con.txt",
                                      "dir/aux",
                                      "\\\\server\\share\\PRN",
                                      "\\\\.\\COM10",
                                      "\\\\.\\pipe\\reader",
                                      "\\\\.\\C:",
                                      "\\\\?\\GLOBALROOT\\Device\\Null"}) {
    EXPECT_TRUE(zt::is_windows_device_name(name)) << name;
  }
}

TEST(WindowsNames, OrdinaryNamesAreFiles) {
  for (const std::string_view name :
       {"CONS", "NULL", "xNUL", "COM", "COM0", "COM10", "LPT", "CON2", "CONSOLE.TXT", "AUX_",
        "dir\\NULx", "NUL\\file", "C:\\CON\\x.dic", "\\\\?\\C:\\dir\\NUL", "\\\\.\\C:\\x",
        "\\\\?\\UNC\\server\\share\\CON", "_user1.dat", ""}) {
    EXPECT_FALSE(zt::is_windows_device_name(name)) << name;
  }
}

}  // namespace
