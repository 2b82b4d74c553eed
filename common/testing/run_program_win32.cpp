// Runs a built program on Windows the way a user's console does: in a folder,
// with its arguments on one command line, standard input, output and error on
// pipes, and the exit code it ends with.
#include "testing/run_program.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "utf16_win32.h"

namespace zt::testing {

bool can_run_as_another_user() {
  return false;
}

bool on_windows() {
  return true;
}

namespace {

// One argument as the C runtime's command-line reader gives it back: in
// quotes when it holds a blank or a quote, or is empty; a quote escaped, and
// the backslashes before a quote or the closing quote doubled.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  out += L'"';
  return out;
}

std::wstring command_line(const std::string& path, const std::vector<std::string>& args) {
  std::wstring line = quoted(to_utf16(path));
  for (const std::string& arg : args) line += L" " + quoted(to_utf16(arg));
  return line;
}

// This process's environment with the run's changes: a variable set, or with
// an empty value removed. Names compare without case, as Windows does.
std::wstring environment_block(const std::map<std::string, std::string>& changes) {
  std::map<std::wstring, std::wstring, decltype([](const std::wstring& a, const std::wstring& b) {
             return _wcsicmp(a.c_str(), b.c_str()) < 0;
           })>
      vars;
  const std::unique_ptr<wchar_t, decltype(&FreeEnvironmentStringsW)> all(GetEnvironmentStringsW(),
                                                                         &FreeEnvironmentStringsW);
  for (const wchar_t* entry = all.get(); entry && *entry; entry += std::wcslen(entry) + 1) {
    const std::wstring_view text(entry);
    // The per-drive folders ("=C:=C:\...") start with "=": keep them whole.
    const auto equals = text.find(L'=', 1);
    if (equals == std::wstring_view::npos) continue;
    vars[std::wstring(text.substr(0, equals))] = std::wstring(text.substr(equals + 1));
  }
  for (const auto& [name, value] : changes) {
    if (value.empty()) {
      vars.erase(to_utf16(name));
    } else {
      vars[to_utf16(name)] = to_utf16(value);
    }
  }
  std::wstring block;
  for (const auto& [name, value] : vars) block += name + L"=" + value + L'\0';
  block += L'\0';
  return block;
}

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  HANDLE* out() { return &h_; }
  void reset() {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

// A pipe whose child end is inherited and whose own end is not.
struct Pipe {
  Handle read, write;
  explicit Pipe(bool child_reads) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(read.out(), write.out(), &inherit, 0)) throw std::runtime_error("CreatePipe");
    SetHandleInformation(child_reads ? write.get() : read.get(), HANDLE_FLAG_INHERIT, 0);
  }
};

std::string read_all(HANDLE from) {
  std::string text;
  char buf[65536];
  DWORD n = 0;
  while (ReadFile(from, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
  return text;
}

// The process, started with exactly the given handles inherited: a program
// that another thread starts meanwhile gets none of this run's pipes.
Handle start(std::wstring line, std::wstring environment, const std::filesystem::path& cwd,
             HANDLE in, HANDLE out, HANDLE err) {
  std::vector<HANDLE> inherited;
  for (HANDLE h : {in, out, err}) {
    if (h != nullptr) inherited.push_back(h);
  }
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size))
    throw std::runtime_error("InitializeProcThreadAttributeList");
  const std::unique_ptr<_PROC_THREAD_ATTRIBUTE_LIST, decltype(&DeleteProcThreadAttributeList)>
      attributes_owner(attributes, &DeleteProcThreadAttributeList);
  if (!inherited.empty() &&
      !UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                 inherited.size() * sizeof(HANDLE), nullptr, nullptr))
    throw std::runtime_error("UpdateProcThreadAttribute");

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = in;
  startup.StartupInfo.hStdOutput = out;
  startup.StartupInfo.hStdError = err;
  startup.lpAttributeList = attributes;
  PROCESS_INFORMATION info{};
  const std::wstring folder = cwd.wstring();
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, !inherited.empty(),
                      EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                      folder.c_str(), &startup.StartupInfo, &info))
    return Handle();
  CloseHandle(info.hThread);
  return Handle(info.hProcess);
}

}  // namespace

RunResult run(const std::string& path, const std::vector<std::string>& args, std::string_view input,
              const std::filesystem::path& cwd, const RunOptions& options) {
  if (options.user || options.file_size_limit || options.process_limit)
    throw std::runtime_error(
        "another user and the limits are POSIX: the test must skip on Windows");
  Pipe in(true), out(false), err(false);
  Handle process = start(command_line(path, args), environment_block(options.env), cwd,
                         options.close_stdin ? nullptr : in.read.get(),
                         options.close_stdout ? nullptr : out.write.get(),
                         options.close_stderr ? nullptr : err.write.get());
  // Only the child holds its ends now, so that each pipe ends with it.
  in.read.reset();
  out.write.reset();
  err.write.reset();
  RunResult result;
  if (process.get() == nullptr) {
    // As a shell says of a program it cannot start.
    result.exit_code = 127;
    return result;
  }
  std::thread feeder([&] {
    std::size_t written = 0;
    while (written < input.size()) {
      DWORD n = 0;
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(input.size() - written, 65536));
      if (!WriteFile(in.write.get(), input.data() + written, chunk, &n, nullptr)) break;
      written += n;
    }
    in.write.reset();
  });
  std::thread error_reader([&] { result.err = read_all(err.read.get()); });
  std::thread output_reader([&] { result.out = read_all(out.read.get()); });
  const auto timeout = std::chrono::milliseconds(std::chrono::seconds(options.timeout_seconds));
  if (WaitForSingleObject(process.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    // As the POSIX runner's SIGKILL reads: 128 + 9.
    TerminateProcess(process.get(), 137);
    WaitForSingleObject(process.get(), INFINITE);
  }
  // A program that ended without reading all of its input took its end of
  // the pipe with it: the feeder's write fails and it stops.
  output_reader.join();
  error_reader.join();
  feeder.join();
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  result.exit_code = static_cast<int>(code);
  return result;
}

Scratch::Scratch() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        temp / ("zt-test-" + std::to_string(random() % 1000000000));
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec)) {
      dir_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no new scratch folder in " + temp.string());
}

}  // namespace zt::testing
