// Files as bytes: a buffered reader, and a checked writer that either writes
// in place or builds a new file beside the old one and renames it over the
// name only when complete, so a run that stops never loses what was there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zt {

class InputFile {
 public:
  enum class Access {
    Stream,    // any readable file, a pipe included
    Seekable,  // a regular file only: the caller re-reads or measures it
  };
  // nullopt when the name cannot be opened for reading, is a directory, or is
  // not seekable where that is needed.
  static std::optional<InputFile> open(const std::string& path, Access access);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  ~InputFile();

  // Next byte, or -1 at the end (or on a read error, see failed()).
  int get() { return pos_ < len_ ? buf_[pos_++] : refill(); }
  // Up to out.size() bytes; fewer only at the end or on an error.
  std::size_t read(std::span<unsigned char> out);
  bool seek(std::uint64_t offset);
  // The next block of the file, read straight into the reader's own buffer
  // and valid until the next read: no copy for a caller that works on it in
  // place. Empty at the end (or on a read error, see failed()).
  std::span<const unsigned char> next_block();
  // The length in bytes (seekable files).
  std::uint64_t size() const;
  bool failed() const { return failed_; }

 private:
  InputFile() = default;
  int refill();
  int fd_ = -1;
  std::unique_ptr<unsigned char[]> buf_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool failed_ = false;
};

class OutputFile {
 public:
  enum class Mode {
    Truncate,  // create or empty the named file and write into it
    Replace,   // write a new file beside it; commit() renames it over the name
  };
  // nullopt when the file cannot be written: the folder refuses a new file,
  // or an existing file is not writable (it is then left as it was).
  static std::optional<OutputFile> create(const std::string& path, Mode mode);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  // Without commit(): a replacement is discarded and the old file kept.
  ~OutputFile();

  void put(unsigned char byte) {
    if (len_ == kBufferSize) drain();
    buf_[len_++] = byte;
  }
  void write(std::span<const unsigned char> bytes);
  void write(std::string_view text);
  // Writes the bytes straight to the file, after what is buffered, with no
  // copy into the buffer: for callers that fill large blocks themselves.
  void write_through(std::span<const unsigned char> bytes);
  // A write has failed (disk full, I/O error); later writes are dropped.
  bool failed() const { return failed_; }
  // Flushes, closes and, for a replacement, renames it over the name. False
  // on any failure of a write, the close or the rename; the old file is then
  // left as it was and no temporary file remains.
  bool commit();

 private:
  static constexpr std::size_t kBufferSize = 1 << 18;
  OutputFile() = default;
  void drain();
  void discard();
  int fd_ = -1;
  std::unique_ptr<unsigned char[]> buf_;
  std::size_t len_ = 0;
  bool failed_ = false;
  std::string target_;     // the file a replacement is renamed over
  std::string temporary_;  // empty when writing in place
  int cleanup_slot_ = -1;
};

// True when both names lead to one existing file (links, "./a" and "a"), or
// to the same place when one of them does not exist yet.
bool same_file(const std::string& a, const std::string& b);

// True when a file (of any kind) exists under the name.
bool file_exists(const std::string& path);

}  // namespace zt
