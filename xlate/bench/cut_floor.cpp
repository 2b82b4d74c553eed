// The system calls that cutting a file into pieces takes, and nothing else:
// no search for line ends, no checks, no messages. What it takes on a machine
// is the floor under XLATE's cutter there.
//
//   xlate_cut_floor create FOLDER COUNT   makes FOLDER/p.1 ... p.COUNT, empty
//   xlate_cut_floor write FOLDER INPUT    writes INPUT, 50000 bytes a piece,
//                                         into FOLDER/p.1, p.2, ..., which are there
//   xlate_cut_floor cut FOLDER INPUT      makes the pieces and writes them: each
//                                         made on a second thread, up to four ahead,
//                                         as XLATE makes them
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kPieceBytes = 50000;
constexpr std::size_t kBlockBytes = std::size_t{1} << 18;
constexpr std::int64_t kAhead = 4;

int open_piece(int folder, std::int64_t number, int flags) {
  const std::string name = "p." + std::to_string(number);
  return openat(folder, name.c_str(), O_WRONLY | O_CLOEXEC | flags, 0666);
}

// Page-aligned, as XLATE's own blocks are: on some processors a read into a
// buffer that is not costs several times as much.
struct alignas(4096) Block {
  std::array<char, kBlockBytes> bytes;
};

// Writes the input in pieces of kPieceBytes, piece n into next_piece(n).
template <class NextPiece>
bool write_pieces(int input, NextPiece next_piece) {
  const auto owned = std::make_unique<Block>();
  std::array<char, kBlockBytes>& block = owned->bytes;
  std::int64_t number = 0;
  int piece = -1;
  std::size_t in_piece = 0;
  for (;;) {
    const ssize_t got = read(input, block.data(), block.size());
    if (got < 0) return false;
    if (got == 0) break;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      if (piece < 0) {
        piece = next_piece(++number);
        if (piece < 0) return false;
        in_piece = 0;
      }
      const std::size_t n = std::min(static_cast<std::size_t>(got) - at, kPieceBytes - in_piece);
      if (write(piece, block.data() + at, n) != static_cast<ssize_t>(n)) return false;
      at += n;
      in_piece += n;
      if (in_piece == kPieceBytes) {
        if (close(piece) != 0) return false;
        piece = -1;
      }
    }
  }
  return piece < 0 || close(piece) == 0;
}

bool create(int folder, std::int64_t count) {
  for (std::int64_t number = 1; number <= count; ++number) {
    const int piece = open_piece(folder, number, O_CREAT | O_EXCL);
    if (piece < 0 || close(piece) != 0) return false;
  }
  return true;
}

bool cut(int folder, int input) {
  struct stat st {};
  if (fstat(input, &st) != 0) return false;
  const auto count = static_cast<std::int64_t>(
      (static_cast<std::size_t>(st.st_size) + kPieceBytes - 1) / kPieceBytes);
  std::vector<int> pieces(static_cast<std::size_t>(count) + 1, -1);
  // Handed over as XLATE hands its pieces over: a mutex, and a condition for
  // each way.
  std::mutex mutex;
  std::condition_variable made_one;
  std::condition_variable taken_one;
  std::int64_t made = 0;
  std::int64_t taken = 0;
  bool stopped = false;
  std::thread maker([&] {
    for (std::int64_t number = 1; number <= count; ++number) {
      {
        std::unique_lock lock(mutex);
        taken_one.wait(lock, [&] { return stopped || number - taken <= kAhead; });
        if (stopped) return;
      }
      const int piece = open_piece(folder, number, O_CREAT | O_EXCL);
      {
        const std::lock_guard lock(mutex);
        pieces[static_cast<std::size_t>(number)] = piece;
        made = number;
      }
      made_one.notify_one();
    }
  });
  const bool written = write_pieces(input, [&](std::int64_t number) {
    std::unique_lock lock(mutex);
    made_one.wait(lock, [&] { return made >= number || number > count; });
    taken = number;
    taken_one.notify_one();
    return number <= count ? pieces[static_cast<std::size_t>(number)] : -1;
  });
  {
    const std::lock_guard lock(mutex);
    stopped = true;
  }
  taken_one.notify_one();
  maker.join();
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs(
        "usage: xlate_cut_floor create FOLDER COUNT | write FOLDER INPUT | cut FOLDER INPUT\n",
        stderr);
    return 2;
  }
  const std::string_view mode = argv[1];
  const int folder = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return 1;
  if (mode == "create") return create(folder, std::strtoll(argv[3], nullptr, 10)) ? 0 : 1;
  const int input = open(argv[3], O_RDONLY | O_CLOEXEC);
  if (input < 0) return 1;
  if (mode == "write") {
    return write_pieces(input, [&](std::int64_t n) { return open_piece(folder, n, 0); }) ? 0 : 1;
  }
  if (mode == "cut") return cut(folder, input) ? 0 : 1;
  return 2;
}
