// Times the O(n log n) exchange order against the quadratic exchange
// procedure on tables of 16000 rows: random, sorted, reversed, all one index.
// Usage: imtab1_sort_bench [rows]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "exchange_sort.h"
#include "literal_sort.h"

namespace {

// Builds a row whose index is padded with spaces to kIndexLength and then terminated. The index
// must not be longer than kIndexLength, as the copy does not check it.
imtab1::BUF make_row(const std::string& index, unsigned n) {
  imtab1::BUF row{};
  std::memset(row.String, ' ', imtab1::kIndexLength);
  std::memcpy(row.String, index.data(), index.size());
  row.String[imtab1::kIndexLength] = '\0';
  // The two bytes cycle with periods 50 and 60, so a pair comes back only after 300 rows.
  // Neighbouring rows with the same index therefore differ, and a wrong order among them can be
  // seen.
  row.Chinese[0] = static_cast<unsigned char>(0xA1 + n % 50);
  row.Chinese[1] = static_cast<unsigned char>(0x40 + n % 60);
  return row;
}

// Writes the value in base 26 with the lowest digit first: 0 gives "a", 26 gives "ab". Values
// under 5000 need at most three letters.
std::string index_of(unsigned value) {
  std::string s;
  do {
    s.push_back(static_cast<char>('a' + value % 26));
    value /= 26;
  } while (value > 0 && s.size() < 4);
  return s;
}

std::vector<imtab1::BUF> table(const std::string& kind, unsigned n) {
  // The fixed seed gives the same table on every run, so timings can be compared.
  std::mt19937 random(1);  // 32-bit results
  std::vector<imtab1::BUF> rows;
  for (unsigned i = 0; i < n; ++i) {
    unsigned value = 0;
    if (kind == "random") value = static_cast<unsigned>(random() % 5000);
    // Three rows share each value: rows 0, 1 and 2 get 0, row 3 gets 1.
    if (kind == "sorted") value = i / 3;
    if (kind == "reversed") value = (n - 1 - i) / 3;
    // Zero-padded so that the C-string order is the numeric order.
    std::string index = kind == "all-one" ? "aa" : std::to_string(100000 + value);
    if (kind == "random") index = index_of(value);
    rows.push_back(make_row(index, i));
  }
  return rows;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned n = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 16000;
  std::printf("%-9s %8s %12s %12s %9s\n", "table", "rows", "fast (s)", "literal (s)", "ratio");
  int status = 0;
  for (const char* kind : {"random", "sorted", "reversed", "all-one"}) {
    const std::vector<imtab1::BUF> rows = table(kind, n);

    std::vector<imtab1::BUF> fast = rows;
    auto start = std::chrono::steady_clock::now();
    constexpr int kRepeats = 20;
    for (int r = 0; r < kRepeats; ++r) {
      // exchange_sort works in place, so each repeat needs the unsorted rows again; this copy
      // counts in the measured time.
      fast = rows;
      imtab1::exchange_sort(fast);
    }
    const double fast_time = seconds_since(start) / kRepeats;

    std::vector<imtab1::BUF> copy = rows;
    std::vector<imtab1::BUF*> cbuf;
    cbuf.reserve(copy.size());
    // The literal procedure orders pointers, not rows. They point into copy, which must not be
    // resized while cbuf is in use.
    for (imtab1::BUF& row : copy) cbuf.push_back(&row);
    start = std::chrono::steady_clock::now();
    imtab1::literal_exchange_sort(cbuf.data(), static_cast<int>(cbuf.size()));
    const double literal_time = seconds_since(start);

    bool same = true;
    // Compares whole records, not just indexes, so rows of one index left in a different order
    // count as a mismatch too.
    for (std::size_t i = 0; i < fast.size(); ++i)
      same = same && std::memcmp(&fast[i], cbuf[i], sizeof(imtab1::BUF)) == 0;
    // One mismatch makes the exit code 1, but the remaining tables are still timed.
    if (!same) status = 1;
    std::printf("%-9s %8u %12.6f %12.6f %9.1f%s\n", kind, n, fast_time, literal_time,
                literal_time / fast_time, same ? "" : "  ORDER DIFFERS");
  }
  return status;
}
