// Which file a name leads to: its identity, and the name a writer finally
// writes when it follows the name's links.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "files.h"
#include "files_posix.h"

namespace zt {

std::string parent_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

namespace {

// The most links Linux follows in one name (MAXSYMLINKS); a longer chain is
// a name that cannot be used. The system's own limit is asked first (ELOOP).
constexpr int kMaxLinks = 40;

}  // namespace

std::optional<Resolved> resolve_links(std::string path) {
  Resolved resolved;
  struct stat st {};
  bool there = lstat(path.c_str(), &st) == 0;
  if (!there && errno == ELOOP) return std::nullopt;
  if (!there || !S_ISLNK(st.st_mode)) {  // no link (a new name among them): one look
    resolved.exists = there;
    resolved.st = st;
    resolved.path = std::move(path);
    return resolved;
  }
  // The system's own limit is asked first (ELOOP), then the chain followed.
  if (stat(path.c_str(), &resolved.st) != 0 && errno == ELOOP) return std::nullopt;
  for (int followed = 0;; ++followed) {
    if (followed == kMaxLinks) return std::nullopt;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n <= 0) return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    if (target.front() == '/') {
      path = std::move(target);
    } else {
      path = parent_of(path).append("/").append(target);
    }
    there = lstat(path.c_str(), &st) == 0;
    if (!there && errno == ELOOP) return std::nullopt;
    if (!there || !S_ISLNK(st.st_mode)) {
      resolved.exists = stat(path.c_str(), &resolved.st) == 0;
      resolved.path = std::move(path);
      return resolved;
    }
  }
}

std::string base_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool leads_to(const std::string& path, const std::optional<FileId>& id) {
  struct stat st {};
  return id && stat(path.c_str(), &st) == 0 && id_of(st) == *id;
}

bool same_place(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return base_of(a) == base_of(b) && stat(parent_of(a).c_str(), &sa) == 0 &&
         stat(parent_of(b).c_str(), &sb) == 0 && id_of(sa) == id_of(sb);
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  const bool a_exists = stat(a.c_str(), &sa) == 0;
  const bool b_exists = stat(b.c_str(), &sb) == 0;
  if (a_exists && b_exists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (a_exists != b_exists) return false;
  // Neither exists yet: where would each be written?
  const auto ra = resolve_links(a);
  const auto rb = resolve_links(b);
  if (!ra || !rb) return false;  // a link loop is never written
  if (same_place(ra->path, rb->path)) return true;
  std::error_code ea, eb;
  const auto pa = std::filesystem::weakly_canonical(std::filesystem::absolute(ra->path, ea), ea);
  const auto pb = std::filesystem::weakly_canonical(std::filesystem::absolute(rb->path, eb), eb);
  return !ea && !eb && pa == pb;
}

FileId id_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileId> file_id(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return id_of(st);
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

std::optional<std::uint64_t> regular_file_size(const std::string& path) {
  struct stat st {};
  const int got = path == "-" ? fstat(STDIN_FILENO, &st) : stat(path.c_str(), &st);
  if (got != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace zt
