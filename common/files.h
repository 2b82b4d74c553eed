// Files as bytes: a buffered reader, and a checked writer that either writes
// in place or builds a new file beside the old one and renames it over the
// name only when complete, so a run that stops never loses what was there.
// Several replacements are put in place as one change by put_in_place
// (replace.h).
//
// A name is resolved as the writer resolves it: symbolic links are followed,
// dangling ones too, and a loop (or a chain longer than the system follows)
// is a name that cannot be written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace zt {

// A file as the system knows it, whatever its names: the device that holds it
// and its number there (inode).
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
  friend bool operator<(const FileId& a, const FileId& b) {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
  }
};

// The file a name leads to (links followed); nullopt when there is none.
std::optional<FileId> file_id(const std::string& path);

// The memory page, which the blocks below start on.
inline constexpr std::size_t kPageSize = 4096;
// The block size of reading and writing files: 256 KiB.
inline constexpr std::size_t kBlockSize = std::size_t{1} << 18;

// Memory for blocks that read() fills or write() takes, starting on a page.
// The kernel copies between the page cache and such a block at full speed;
// on some processors (AMD's Zen 3 here) its copy runs four times slower when
// the user's bytes sit 1 to 31 bytes past the file's place in a page, which
// is where a heap block's header leaves a block read from a page's start.
struct FreePageAligned {
  void operator()(unsigned char* bytes) const;
};
using IoBuffer = std::unique_ptr<unsigned char[], FreePageAligned>;
IoBuffer io_buffer(std::size_t size);

class InputFile {
 public:
  enum class Access {
    Stream,    // any readable file, a pipe included
    Seekable,  // a regular file only: the caller re-reads or measures it
  };
  // nullopt when the name cannot be opened for reading, is a directory, or is
  // not seekable where that is needed.
  static std::optional<InputFile> open(const std::string& path, Access access);
  // Standard input, read through a descriptor of its own (so that the
  // console's stays open): nullopt for a directory or a closed one.
  static std::optional<InputFile> standard_input();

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
  // Up to out.size() bytes, read straight into out (after those the reader
  // already holds): no copy for a caller that keeps blocks of its own. Fewer
  // only at the end or on an error (see failed()).
  std::size_t read_block(std::span<unsigned char> out);
  // The length in bytes (seekable files).
  std::uint64_t size() const;
  bool failed() const { return failed_; }

 private:
  friend class OutputFile;  // compares the open input with an output
  friend class SpoolFile;
  InputFile() = default;
  // A descriptor already open for reading, owned from now on: nullopt for a
  // directory or a bad descriptor.
  static std::optional<InputFile> adopt(int fd);
  int refill();
  int fd_ = -1;
  FileId id_;  // of the open file
  IoBuffer buf_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool failed_ = false;
};

struct OpenedOutput;

class OutputFile {
 public:
  enum class Mode {
    Replace,  // write a new file beside it; commit() or put_in_place() renames it over the name
    // Replace, except that a name where no file is yet is made at once
    // (exclusively) and written in place, unsynced: it is removed again if
    // it is dropped before it is put in place or the program is ended by a
    // signal. A file that has appeared there meanwhile is replaced (a piece
    // of a cut file, made before its turn).
    NewOrReplace,
  };
  // nullopt when the file cannot be written: the folder refuses a new file,
  // an existing file is not writable (it is then left as it was), the
  // name is a link loop, or the cleanup has no room left to remove what is
  // made at a signal (kTemporarySlots, cleanup.h).
  static std::optional<OutputFile> create(const std::string& path, Mode mode);
  // create(), refusing a name that leads to the open input at the moment of
  // writing: the output is opened without truncating and compared (device
  // and inode) with the input, and only then truncated; a replacement
  // compares the file it replaces, here and again just before its rename.
  // Nothing is created or truncated when it is refused. For example, a
  // converter that asked whether to overwrite and may have waited there:
  //   auto out = OutputFile::create_apart_from(name, Mode::Replace, *in);
  //   if (out.is_input) ...its one-file-under-two-names refusal...
  //   if (!out.file) ...its cannot-create message...
  static OpenedOutput create_apart_from(const std::string& path, Mode mode, const InputFile& input);
  // Standard output, written in place through a descriptor of its own:
  // nothing is truncated, created or renamed.
  static OutputFile standard_output();

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  // Without commit(): a replacement is discarded and the old file kept.
  ~OutputFile();

  void put(unsigned char byte) {
    if (len_ == room_) make_room();
    buf_[len_++] = byte;
  }
  void write(std::span<const unsigned char> bytes);
  void write(std::string_view text);
  // Writes the bytes straight to the file, after what is buffered, with no
  // copy into the buffer: for callers that fill large blocks themselves.
  void write_through(std::span<const unsigned char> bytes);
  // A write has failed (disk full, I/O error); later writes are dropped.
  bool failed() const { return failed_; }
  // Flushes, syncs and closes. A replacement then waits complete beside its
  // target for put_in_place(). False on any failure of a write or the close:
  // the replacement is then removed (the old file stays as it was).
  bool finish();
  // finish() and put_in_place() of this file alone.
  bool commit();
  // The folder the file is written in (as the writer reaches it: links
  // followed).
  const std::string& folder() const { return folder_; }
  // A file was under the name when it was opened (the new one replaces it),
  // rather than no file at all.
  bool replaces_a_file() const { return replaces_; }
  // What make_target_empty() did.
  enum class Emptied { Made, Appeared, Failed };
  // A replacement of a name where no file was when it was opened
  // (!replaces_a_file()): makes that name an empty file now, exclusively, so
  // that the name is there while the new file is written, and stays there,
  // empty, if the new file is dropped. Such a new file is not synced, as cp
  // leaves a new file. Appeared: a file has appeared under the name
  // meanwhile and nothing is made (this replacement, made for a new name, is
  // then to be opened again); Failed: the name cannot be made.
  Emptied make_target_empty();
  // Removes the temporaries of this replacement's target name that a run
  // killed outright left beside it (".NAME.XXXXXX": regular files that no
  // running program holds). Only for a run that holds the folder's turn
  // (FolderLock), so no other run is putting its files in place there.
  void remove_leftovers() const;

 private:
  static constexpr std::size_t kBufferSize = kBlockSize;
  OutputFile() = default;
  friend class SpoolFile;
  // A descriptor already open for writing, owned from now on.
  static OutputFile adopt(int fd);
  friend bool put_in_place(std::span<OutputFile* const> files, std::size_t* failed);
  static OpenedOutput open(const std::string& path, Mode mode, const InputFile* input);
  static OpenedOutput open_in_place(const std::string& path, std::string folder,
                                    const std::optional<FileId>& input);
  static std::optional<OutputFile> make_new(const std::string& target, std::string folder);
  void remove_made();
  void forget_made();
  void drain();
  void make_room();
  void discard();
  // How a replacement went in, so that put_in_place() can take it back:
  // Exchanged and Kept hold the old file under a second name until the end.
  // Refused: the target may not be replaced; Failed: the names could not be
  // exchanged, or the rename failed.
  enum class Placed { Failed, Refused, Exchanged, Kept, Created, Replaced };
  Placed exchange_names();
  void keep_old_file();
  Placed rename_over();
  void take_back(Placed how);
  int fd_ = -1;
  IoBuffer buf_;  // made at the first byte buffered
  std::size_t room_ = 0;
  std::size_t len_ = 0;
  bool failed_ = false;
  bool finished_ = false;
  std::string folder_;
  std::string target_;     // the file a replacement is renamed over
  std::string temporary_;  // empty when writing in place
  int hold_fd_ = -1;       // a replacement's own lock on its temporary, to the end
  std::string kept_;       // the old file's second name, where names cannot be exchanged
  bool had_old_ = false;   // the target was there before the rename
  int cleanup_slot_ = -1;  // of the temporary, or of made_
  std::string made_;       // NewOrReplace: the name this open created, until it is put in place
  bool durable_ = true;    // a replacement synced, and its folder after its rename
  bool replaces_ = true;   // a file was under the name when it was opened
  // The open input (device, inode) that the replaced file must not be.
  std::optional<FileId> apart_from_;
};

struct OpenedOutput {
  std::optional<OutputFile> file;  // empty when refused
  bool is_input = false;           // refused because the name leads to the input
};

// True when both names lead to one existing file (links, "./a" and "a"), or,
// when neither exists yet, to the same place as the writer resolves them
// (dangling links followed).
bool same_file(const std::string& a, const std::string& b);

// A file outside every folder, gone when the last of its users closes it:
// where bytes wait until they are known to be wanted.
class SpoolFile {
 public:
  // nullopt (errno set) when no such file can be made.
  static std::optional<SpoolFile> make();
  SpoolFile(SpoolFile&& other) noexcept;
  SpoolFile& operator=(SpoolFile&& other) noexcept;
  ~SpoolFile();
  // A writer of its own, at the file's end.
  OutputFile writer() const;
  // A reader of its own, from the file's start.
  std::optional<InputFile> reader() const;

 private:
  SpoolFile() = default;
  int fd_ = -1;
};

// The length of the regular file under the name, or of standard input for
// "-"; nullopt for anything else (a pipe, a device, a missing name).
std::optional<std::uint64_t> regular_file_size(const std::string& path);

// True when a file (of any kind) exists under the name.
bool file_exists(const std::string& path);

}  // namespace zt
