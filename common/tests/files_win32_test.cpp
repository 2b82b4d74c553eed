// The files code against Windows itself (run under Wine here): names as
// Windows users write them, identity, replacing, temporaries and devices.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"
#include "replace.h"

namespace {

namespace fs = std::filesystem;
using zt::InputFile;
using zt::OutputFile;

std::string utf8_of(const fs::path& path) {
  const std::u8string name = path.u8string();
  return {name.begin(), name.end()};
}

fs::path path_of(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// A folder of its own for each test, removed with everything in it.
class Scratch {
 public:
  Scratch() {
    static std::atomic<int> count{0};
    root_ = fs::temp_directory_path() /
            ("zt-files-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(GetTickCount64()) + "-" + std::to_string(count.fetch_add(1)));
    fs::create_directories(root_);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // The name in the folder, as the suite holds names: UTF-8, "\" between.
  std::string path(std::string_view name) const { return utf8_of(root_ / path_of(name)); }
  const fs::path& root() const { return root_; }
  void write(std::string_view name, std::string_view bytes) const {
    std::ofstream(root_ / path_of(name), std::ios::binary) << bytes;
  }
  std::string read(std::string_view name) const {
    std::ifstream in(root_ / path_of(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Every name in the folder (temporaries included), sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(root_))
      all.push_back(utf8_of(entry.path().filename()));
    std::sort(all.begin(), all.end());
    return all;
  }

 private:
  fs::path root_;
};

std::string read_all(InputFile& in) {
  std::string all;
  for (int c = in.get(); c >= 0; c = in.get()) all.push_back(static_cast<char>(c));
  return all;
}

bool write_file(const std::string& path, std::string_view bytes,
                OutputFile::Mode mode = OutputFile::Mode::Replace) {
  auto out = OutputFile::create(path, mode);
  if (!out) return false;
  out->write(bytes);
  return out->commit();
}

// Holds a file open the way a program that shares nothing does.
class HeldAlone {
 public:
  explicit HeldAlone(const fs::path& path)
      : handle_(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldAlone() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HeldAlone(const HeldAlone&) = delete;
  HeldAlone& operator=(const HeldAlone&) = delete;
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

std::string every_byte() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes + "\n\r\n\x1a\r";
}

// Bytes, never text: a lone LF stays LF, Ctrl-Z is no end, CR LF stays.
TEST(WindowsFiles, EveryByteWrittenAndReadUnchanged) {
  Scratch s;
  for (const auto mode : {OutputFile::Mode::Replace, OutputFile::Mode::NewOrReplace}) {
    ASSERT_TRUE(write_file(s.path("bytes"), every_byte(), mode));
    EXPECT_EQ(s.read("bytes"), every_byte());
    auto in = InputFile::open(s.path("bytes"), InputFile::Access::Seekable);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->size(), every_byte().size());
    EXPECT_EQ(read_all(*in), every_byte());
    ASSERT_TRUE(in->seek(256));
    EXPECT_EQ(read_all(*in), "\n\r\n\x1a\r");
  }
  EXPECT_EQ(s.names(), std::vector<std::string>{"bytes"});
}

// A second run over the files of the first replaces them: a rename over an
// existing name, leaving only the new bytes and no temporary.
TEST(WindowsFiles, ASecondRunReplacesTheFirstsFiles) {
  Scratch s;
  ASSERT_TRUE(write_file(s.path("T.DIC"), "a much longer first dictionary"));
  ASSERT_TRUE(write_file(s.path("T.DIC"), "second"));
  EXPECT_EQ(s.read("T.DIC"), "second");
  EXPECT_EQ(s.names(), std::vector<std::string>{"T.DIC"});
}

// One file under two names is known by its identity, never by the string:
// another case, "." and "..", "/" for "\", a hard link. Two files are never
// one, and names where nothing is yet are compared as Windows would open
// them.
TEST(WindowsFiles, OneFileUnderTwoNamesIsKnownByIdentity) {
  Scratch s;
  s.write("Table.txt", "table");
  s.write("other.txt", "other");
  fs::create_directory(s.root() / "sub");
  ASSERT_TRUE(
      CreateHardLinkW((s.root() / "link.txt").c_str(), (s.root() / "Table.txt").c_str(), nullptr));
  const std::string table = s.path("Table.txt");
  for (const std::string& other :
       {s.path("TABLE.TXT"), s.path("table.txt"), s.path("sub\\..\\Table.txt"),
        s.path(".\\Table.txt"), s.path("link.txt")}) {
    EXPECT_TRUE(zt::same_file(table, other)) << other;
    EXPECT_EQ(zt::file_id(table), zt::file_id(other)) << other;
  }
  std::string slashed = table;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  EXPECT_TRUE(zt::same_file(table, slashed));
  EXPECT_FALSE(zt::same_file(table, s.path("other.txt")));
  EXPECT_NE(zt::file_id(table), zt::file_id(s.path("other.txt")));
  EXPECT_FALSE(zt::same_file(table, s.path("missing.txt")));
  EXPECT_TRUE(zt::same_file(s.path("new.dic"), s.path("NEW.DIC")));
  EXPECT_TRUE(zt::same_file(s.path("new.dic"), s.path("sub\\..\\new.dic.")));
  EXPECT_FALSE(zt::same_file(s.path("new.dic"), s.path("new2.dic")));
  EXPECT_FALSE(zt::same_file(s.path("new.dic"), s.path("sub\\new.dic")));
}

// The output is compared with the open input by identity: another case of
// its name or a hard link to it is refused, and the input keeps its bytes.
TEST(WindowsFiles, AnOutputThatIsTheInputIsRefused) {
  Scratch s;
  s.write("in.txt", "input");
  ASSERT_TRUE(
      CreateHardLinkW((s.root() / "twin.txt").c_str(), (s.root() / "in.txt").c_str(), nullptr));
  auto in = InputFile::open(s.path("in.txt"), InputFile::Access::Seekable);
  ASSERT_TRUE(in);
  for (const char* name : {"IN.TXT", "twin.txt"}) {
    for (const auto mode : {OutputFile::Mode::Replace, OutputFile::Mode::NewOrReplace}) {
      const auto out = OutputFile::create_apart_from(s.path(name), mode, *in);
      EXPECT_TRUE(out.is_input) << name;
      EXPECT_FALSE(out.file) << name;
    }
  }
  EXPECT_EQ(s.read("in.txt"), "input");
  EXPECT_EQ(s.names(), (std::vector<std::string>{"in.txt", "twin.txt"}));
  const auto out = OutputFile::create_apart_from(s.path("out.txt"), OutputFile::Mode::Replace, *in);
  EXPECT_FALSE(out.is_input);
  EXPECT_TRUE(out.file);
}

// Names as Windows users write them: "/" and "\", a drive's current folder
// ("C:name"), a share, a long name and Chinese names. The temporary goes
// beside the target, and only the target is left.
TEST(WindowsFiles, NamesAsWindowsUsersWriteThem) {
  Scratch s;
  fs::create_directory(s.root() / "sub");
  std::string forward = s.path("sub/forward.txt");
  std::replace(forward.begin(), forward.end(), '\\', '/');
  ASSERT_TRUE(write_file(forward, "forward"));
  EXPECT_EQ(s.read("sub\\forward.txt"), "forward");

  const fs::path before = fs::current_path();
  ASSERT_EQ(s.root().root_name(), fs::path(L"C:")) << "the scratch folder is on drive C:";
  fs::current_path(s.root() / "sub");
  const bool written = write_file("C:drive.txt", "drive-relative");
  fs::current_path(before);
  ASSERT_TRUE(written);
  EXPECT_EQ(s.read("sub\\drive.txt"), "drive-relative");

  const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87.txt";  // 中文.txt
  ASSERT_TRUE(write_file(s.path(chinese), "zhongwen"));
  EXPECT_TRUE(fs::exists(s.root() / L"\u4E2D\u6587.txt"));
  EXPECT_EQ(s.read(chinese), "zhongwen");

  // 83 Chinese characters: 251 bytes, so that the temporary's name is cut,
  // and cut between characters (a name Linux under Wine can hold too).
  std::string long_chinese;
  for (int i = 0; i < 83; ++i) long_chinese += "\xE4\xB8\xAD";
  long_chinese += ".D";
  ASSERT_TRUE(write_file(s.path(long_chinese), "first"));
  auto out = OutputFile::create(s.path(long_chinese), OutputFile::Mode::Replace);
  ASSERT_TRUE(out);
  std::string cut = ".";
  for (int i = 0; i < 82; ++i) cut += "\xE4\xB8\xAD";
  const std::vector<std::string> during = s.names();
  EXPECT_EQ(std::count_if(during.begin(), during.end(),
                          [&](const std::string& n) {
                            return n.size() == cut.size() + 7 && n.starts_with(cut + ".");
                          }),
            1);
  out->write(std::string_view("second"));
  ASSERT_TRUE(out->commit());
  EXPECT_EQ(s.read(long_chinese), "second");

  // A name longer than the old limit of 260 characters.
  fs::path deep = s.root();
  for (int i = 0; i < 6; ++i) deep /= std::wstring(50, static_cast<wchar_t>(L'a' + i));
  fs::create_directories(deep);
  const std::string long_name = utf8_of(deep / "long.txt");
  ASSERT_GT(long_name.size(), 300u);
  ASSERT_TRUE(write_file(long_name, "long"));
  ASSERT_TRUE(write_file(long_name, "longer"));
  auto in = InputFile::open(long_name, InputFile::Access::Seekable);
  ASSERT_TRUE(in);
  EXPECT_EQ(read_all(*in), "longer");
  in.reset();
  // Listed by its "\\?\" name, which lifts the old limit.
  std::vector<std::wstring> beside;
  WIN32_FIND_DATAW entry{};
  const HANDLE listing = FindFirstFileW((L"\\\\?\\" + deep.wstring() + L"\\*").c_str(), &entry);
  ASSERT_NE(listing, INVALID_HANDLE_VALUE);
  do {
    if (entry.cFileName != std::wstring(L".") && entry.cFileName != std::wstring(L".."))
      beside.emplace_back(entry.cFileName);
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
  EXPECT_EQ(beside, std::vector<std::wstring>{L"long.txt"});
  // Removed here by the same names: the scratch folder's removal cannot reach them.
  EXPECT_TRUE(DeleteFileW((L"\\\\?\\" + deep.wstring() + L"\\long.txt").c_str()));
  for (; deep != s.root(); deep = deep.parent_path())
    EXPECT_TRUE(RemoveDirectoryW((L"\\\\?\\" + deep.wstring()).c_str()));

  EXPECT_EQ(s.names(), (std::vector<std::string>{"sub", long_chinese, chinese}));
  EXPECT_EQ(std::distance(fs::directory_iterator(s.root() / "sub"), fs::directory_iterator()), 2);
}

// A name that is not UTF-8 (typed at a prompt of a console in code page 936
// or 950) is taken in the console's code page, or without a console in the
// system's: the file gets the characters that page gives those bytes.
TEST(WindowsFiles, ANameThatIsNotUtf8IsTakenInTheCodePage) {
  Scratch s;
  const UINT console = GetConsoleCP();
  const UINT page = console != 0 && console != CP_UTF8 ? console : GetACP();
  if (page == CP_UTF8) {
    GTEST_SKIP() << "the code page is UTF-8: no name is in another";
  }
  const std::string gbk = "\xD6\xD0\xCE\xC4.txt";  // 中文.txt in GBK
  std::wstring expected(16, L'\0');
  expected.resize(static_cast<std::size_t>(
      MultiByteToWideChar(page, 0, gbk.data(), static_cast<int>(gbk.size()), expected.data(), 16)));
  ASSERT_FALSE(expected.empty());
  if (page == 936) {
    EXPECT_EQ(expected, L"\u4E2D\u6587.txt");
  }
  const std::string name = utf8_of(s.root()) + "\\" + gbk;
  ASSERT_TRUE(write_file(name, "code page"));
  EXPECT_TRUE(zt::file_exists(name));
  std::ifstream in(s.root() / expected, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            "code page");
  EXPECT_EQ(std::distance(fs::directory_iterator(s.root()), fs::directory_iterator()), 1);
}

// A reserved device name, in any case, folder or extension, is written in
// place and never replaced: nothing appears beside it. It is no seekable
// input.
TEST(WindowsFiles, DeviceNamesAreWrittenInPlace) {
  Scratch s;
  const fs::path before = fs::current_path();
  fs::current_path(s.root());
  for (const std::string& name :
       std::vector<std::string>{"NUL", "nul", "NUL.txt", s.path("nul.dic"), s.path("Nul")}) {
    for (const auto mode : {OutputFile::Mode::Replace, OutputFile::Mode::NewOrReplace}) {
      EXPECT_TRUE(write_file(name, "to the device", mode)) << name;
    }
    EXPECT_TRUE(zt::file_exists(name)) << name;
    EXPECT_FALSE(zt::regular_file_size(name)) << name;
    EXPECT_FALSE(InputFile::open(name, InputFile::Access::Seekable)) << name;
    auto in = InputFile::open(name, InputFile::Access::Stream);
    ASSERT_TRUE(in) << name;
    EXPECT_EQ(read_all(*in), "") << name;
  }
  fs::current_path(before);
  EXPECT_TRUE(zt::same_file("NUL", "nul.txt"));
  EXPECT_FALSE(zt::same_file("NUL", s.path("x")));
  EXPECT_EQ(s.names(), std::vector<std::string>{});
}

// A target that another program holds (sharing nothing) cannot be replaced:
// after a short retry the change fails, the old file is as it was and no
// temporary is left.
TEST(WindowsFiles, ATargetHeldByAnotherProgramIsNotReplaced) {
  Scratch s;
  s.write("held.dic", "old");
  auto out = OutputFile::create(s.path("held.dic"), OutputFile::Mode::Replace);
  ASSERT_TRUE(out);
  out->write(std::string_view("new"));
  {
    const HeldAlone other(s.root() / "held.dic");
    ASSERT_TRUE(other.held());
    EXPECT_FALSE(out->commit());
  }
  EXPECT_EQ(s.read("held.dic"), "old");
  EXPECT_EQ(s.names(), std::vector<std::string>{"held.dic"});
}

// Two files as one change: when the second cannot be put in place, the first
// is taken back to its old bytes, and no second name or temporary remains.
TEST(WindowsFiles, AChangeThatFailsTakesBackItsFirstFile) {
  Scratch s;
  s.write("T.DIC", "old dictionary");
  s.write("_user1.dat", "old registry");
  auto dictionary = OutputFile::create(s.path("T.DIC"), OutputFile::Mode::Replace);
  auto registry = OutputFile::create(s.path("_user1.dat"), OutputFile::Mode::Replace);
  ASSERT_TRUE(dictionary && registry);
  dictionary->write(std::string_view("new dictionary"));
  registry->write(std::string_view("new registry"));
  ASSERT_TRUE(dictionary->finish() && registry->finish());
  std::size_t failed = 99;
  {
    const HeldAlone other(s.root() / "_user1.dat");
    ASSERT_TRUE(other.held());
    OutputFile* const both[] = {&*dictionary, &*registry};
    EXPECT_FALSE(zt::put_in_place(both, &failed));
  }
  EXPECT_EQ(failed, 1u);
  EXPECT_EQ(s.read("T.DIC"), "old dictionary");
  EXPECT_EQ(s.read("_user1.dat"), "old registry");
  EXPECT_EQ(s.names(), (std::vector<std::string>{"T.DIC", "_user1.dat"}));
}

// What the cleanup does at Ctrl-C: a temporary is removed by its name while
// the run still has it open, and nothing of it is left once the run lets go.
TEST(WindowsFiles, AnOpenTemporaryCanBeRemoved) {
  Scratch s;
  s.write("T.DIC", "old");
  auto out = OutputFile::create(s.path("T.DIC"), OutputFile::Mode::Replace);
  ASSERT_TRUE(out);
  out->write(std::string_view("new"));
  ASSERT_TRUE(out->finish());
  const std::vector<std::string> names = s.names();
  ASSERT_EQ(names.size(), 2u);
  ASSERT_TRUE(names[0].starts_with(".T.DIC.")) << names[0];
  EXPECT_TRUE(DeleteFileW((s.root() / path_of(names[0])).c_str()));
  out.reset();
  EXPECT_EQ(s.read("T.DIC"), "old");
  EXPECT_EQ(s.names(), std::vector<std::string>{"T.DIC"});
}

// Leftovers of a run killed outright (".NAME.XXXXXX" that nobody holds) are
// cleared; a running replacement's own temporary is held and stays, and so
// do names of another form or of another target.
TEST(WindowsFiles, LeftoversGoButAHeldTemporaryStays) {
  Scratch s;
  s.write("T.DIC", "old");
  s.write(".T.DIC.a1B2c3", "killed run");
  s.write(".T.DIC.toolong", "not a temporary's form");
  s.write(".X.DIC.a1B2c3", "another target's");
  fs::create_directory(s.root() / ".T.DIC.Folder");
  auto running = OutputFile::create(s.path("T.DIC"), OutputFile::Mode::Replace);
  ASSERT_TRUE(running);
  auto second = OutputFile::create(s.path("T.DIC"), OutputFile::Mode::Replace);
  ASSERT_TRUE(second);
  second->remove_leftovers();
  std::vector<std::string> names = s.names();
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.starts_with(".T.DIC."); }),
            4)  // the two running temporaries, the folder and the other form
      << testing::PrintToString(names);
  EXPECT_FALSE(fs::exists(s.root() / ".T.DIC.a1B2c3"));
  EXPECT_TRUE(fs::exists(s.root() / ".X.DIC.a1B2c3"));
  running->write(std::string_view("first"));
  EXPECT_TRUE(running->commit());
  EXPECT_EQ(s.read("T.DIC"), "first");
}

// A read-only file is refused and left as it was; a hidden one is replaced
// and stays hidden.
TEST(WindowsFiles, AttributesOfTheOldFile) {
  Scratch s;
  s.write("ro.dic", "read-only");
  s.write("hidden.dic", "hidden");
  ASSERT_TRUE(SetFileAttributesW((s.root() / "ro.dic").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesW((s.root() / "hidden.dic").c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_FALSE(OutputFile::create(s.path("ro.dic"), OutputFile::Mode::Replace));
  EXPECT_EQ(s.read("ro.dic"), "read-only");
  ASSERT_TRUE(write_file(s.path("hidden.dic"), "new"));
  EXPECT_EQ(s.read("hidden.dic"), "new");
  const DWORD attributes = GetFileAttributesW((s.root() / "hidden.dic").c_str());
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(s.names(), (std::vector<std::string>{"hidden.dic", "ro.dic"}));
  SetFileAttributesW((s.root() / "ro.dic").c_str(), FILE_ATTRIBUTE_NORMAL);  // to be removed
}

// A converter's new output: the name is made empty at once and stays empty
// if the new file is dropped; a file that appeared meanwhile is reported.
TEST(WindowsFiles, ANewNameMadeEmptyAtOnce) {
  Scratch s;
  auto out = OutputFile::create(s.path("out.txt"), OutputFile::Mode::Replace);
  ASSERT_TRUE(out);
  EXPECT_FALSE(out->replaces_a_file());
  EXPECT_EQ(out->make_target_empty(), OutputFile::Emptied::Made);
  EXPECT_TRUE(zt::file_exists(s.path("out.txt")));
  EXPECT_EQ(s.read("out.txt"), "");
  out->write(std::string_view("converted"));
  out.reset();
  EXPECT_EQ(s.names(), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(s.read("out.txt"), "");

  auto late = OutputFile::create(s.path("late.txt"), OutputFile::Mode::Replace);
  ASSERT_TRUE(late);
  s.write("late.txt", "appeared");
  EXPECT_EQ(late->make_target_empty(), OutputFile::Emptied::Appeared);
  late.reset();
  EXPECT_EQ(s.read("late.txt"), "appeared");

  auto made = OutputFile::create(s.path("made.txt"), OutputFile::Mode::Replace);
  ASSERT_TRUE(made);
  ASSERT_EQ(made->make_target_empty(), OutputFile::Emptied::Made);
  made->write(std::string_view("converted"));
  EXPECT_TRUE(made->commit());
  EXPECT_EQ(s.read("made.txt"), "converted");
  EXPECT_EQ(s.names(), (std::vector<std::string>{"late.txt", "made.txt", "out.txt"}));
}

// The access list of a file, in the system's own notation (SDDL).
std::wstring access_list_of(const fs::path& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return L"";
  LPWSTR text = nullptr;
  ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                       DACL_SECURITY_INFORMATION, &text, nullptr);
  std::wstring list = text ? text : L"";
  LocalFree(text);
  LocalFree(descriptor);
  return list;
}

// A file with an access list of its own keeps it when it is replaced.
TEST(WindowsFiles, AnAccessListOfItsOwnIsKept) {
  Scratch s;
  s.write("own.dic", "old");
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(A;;FA;;;WD)", SDDL_REVISION_1, &descriptor, nullptr));
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL acl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
  std::wstring path = (s.root() / "own.dic").wstring();
  ASSERT_EQ(SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, acl, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  LocalFree(descriptor);
  const std::wstring before = access_list_of(s.root() / "own.dic");
  ASSERT_NE(before, L"");
  ASSERT_NE(before, access_list_of(s.root()));
  ASSERT_TRUE(write_file(s.path("own.dic"), "new"));
  EXPECT_EQ(s.read("own.dic"), "new");
  EXPECT_EQ(access_list_of(s.root() / "own.dic"), before);
}

// A new output name that is dropped before it is put in place goes again.
TEST(WindowsFiles, ANewFileDroppedGoesAgain) {
  Scratch s;
  for (const auto mode : {OutputFile::Mode::NewOrReplace, OutputFile::Mode::Replace}) {
    auto out = OutputFile::create(s.path("new.dic"), mode);
    ASSERT_TRUE(out);
    out->write(std::string_view("never finished"));
  }
  EXPECT_EQ(s.names(), std::vector<std::string>{});
}

TEST(WindowsFiles, SpoolGivesBackWhatWasWritten) {
  auto spool = zt::SpoolFile::make();
  ASSERT_TRUE(spool);
  OutputFile writer = spool->writer();
  writer.write(every_byte());
  ASSERT_TRUE(writer.finish());
  auto reader = spool->reader();
  ASSERT_TRUE(reader);
  EXPECT_EQ(read_all(*reader), every_byte());
  auto again = spool->reader();
  ASSERT_TRUE(again);
  EXPECT_EQ(read_all(*again), every_byte());
}

// Standard input and output are bytes too, through handles of their own.
// Puts a handle under one of the runtime's standard descriptors (which the
// console code and the files code both take the standard streams from) for
// as long as it lives.
class StandardDescriptor {
 public:
  StandardDescriptor(int fd, HANDLE handle) : fd_(fd), saved_(_dup(fd)) {
    const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    placed_ = opened >= 0 && _dup2(opened, fd) == 0;
    if (opened >= 0) _close(opened);  // the handle closes with it; fd holds a copy
  }
  ~StandardDescriptor() {
    if (saved_ >= 0) {
      _dup2(saved_, fd_);
      _close(saved_);
    }
  }
  StandardDescriptor(const StandardDescriptor&) = delete;
  StandardDescriptor& operator=(const StandardDescriptor&) = delete;
  bool placed() const { return placed_; }

 private:
  int fd_;
  int saved_;
  bool placed_ = false;
};

TEST(WindowsFiles, StandardStreamsAreBinary) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  {
    const StandardDescriptor out_fd(1, write_end);
    ASSERT_TRUE(out_fd.placed());
    OutputFile out = OutputFile::standard_output();
    out.write(std::string_view("a\nb\r\n\x1a"));
    ASSERT_TRUE(out.finish());
  }
  char got[64];
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(read_end, got, sizeof got, &n, nullptr));
  EXPECT_EQ(std::string(got, n), "a\nb\r\n\x1a");
  CloseHandle(read_end);

  Scratch s;
  s.write("in", every_byte());
  const HANDLE file = CreateFileW((s.root() / "in").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  std::optional<InputFile> in;
  std::optional<std::uint64_t> size;
  {
    const StandardDescriptor in_fd(0, file);
    ASSERT_TRUE(in_fd.placed());
    in = InputFile::standard_input();
    size = zt::regular_file_size("-");
  }
  ASSERT_TRUE(in);
  EXPECT_EQ(read_all(*in), every_byte());
  EXPECT_EQ(size, every_byte().size());
}

TEST(WindowsFiles, SizesOnlyOfFiles) {
  Scratch s;
  s.write("five", "12345");
  fs::create_directory(s.root() / "folder");
  EXPECT_EQ(zt::regular_file_size(s.path("five")), 5u);
  EXPECT_FALSE(zt::regular_file_size(s.path("folder")));
  EXPECT_FALSE(zt::regular_file_size(s.path("missing")));
  EXPECT_TRUE(zt::file_exists(s.path("folder")));
  EXPECT_FALSE(zt::file_exists(s.path("missing")));
  EXPECT_FALSE(InputFile::open(s.path("folder"), InputFile::Access::Stream));
  EXPECT_FALSE(OutputFile::create(s.path("folder"), OutputFile::Mode::Replace));
  EXPECT_FALSE(OutputFile::create(s.path("folder\\"), OutputFile::Mode::Replace));
}

}  // namespace
