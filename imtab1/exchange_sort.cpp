// Why this gives the exchange procedure's order. Within one index string K,
// the final order depends only on the rows with smaller index strings: read
// the table in order with a queue for K; a row of K joins the back, and every
// smaller row met while the queue is not empty moves its first row to the
// back. The final queue is K's group. A rotation by r of a queue of m rows is
// r mod m, so the group follows from how many smaller rows stand between each
// two of its rows and after its last one.
//
// Seen as a ring, a row joins just before the head and a rotation moves the
// head. Undoing the steps from the last one backwards, with the final queue
// as the ring's slots, tells each row its slot: undo the rotation, and the
// row that joined last holds the slot just before the head. A Fenwick tree
// finds the k-th free slot, another counts the smaller rows: O(n log n).
#include "exchange_sort.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace imtab1 {
namespace {

// Counts over positions 0 .. size-1.
class Fenwick {
 public:
  explicit Fenwick(std::size_t size, bool all_set = false) : tree_(size + 1, 0) {
    if (!all_set) return;
    for (std::size_t i = 1; i <= size; ++i) tree_[i] = static_cast<int>(i & (~i + 1));
  }
  void add(std::size_t pos, int delta) {
    for (std::size_t i = pos + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
  }
  // The count at positions below pos.
  int below(std::size_t pos) const {
    int sum = 0;
    for (std::size_t i = pos; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }
  // The position of the k-th (from 0) counted position.
  std::size_t kth(int k) const {
    std::size_t pos = 0;
    std::size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    for (; step > 0; step /= 2) {
      if (pos + step < tree_.size() && tree_[pos + step] <= k) {
        pos += step;
        k -= tree_[pos];
      }
    }
    return pos;
  }

 private:
  std::vector<int> tree_;
};

// The 8 index bytes as one number that orders like the C strings.
std::uint64_t key_of(const BUF& row) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < kIndexLength; ++i)
    key = (key << 8) | static_cast<unsigned char>(row.String[i]);
  return key;
}

// Places the rows of one group (table positions, ascending) into out, in
// the order the exchange procedure leaves them. smaller_before[t] counts the
// smaller rows before the t-th row of the group, smaller_total all of them.
void place_group(const std::vector<std::size_t>& members, const std::vector<int>& smaller_before,
                 int smaller_total, std::size_t* out) {
  const std::size_t s = members.size();
  Fenwick free_slots(s, true);
  int m = static_cast<int>(s);
  int head = 0;
  for (std::size_t t = s; t-- > 0;) {
    const int after = (t + 1 == s ? smaller_total : smaller_before[t + 1]) - smaller_before[t];
    head = ((head - after) % m + m) % m;
    const int before_head = (head + m - 1) % m;
    const std::size_t slot = free_slots.kth(before_head);
    out[slot] = members[t];
    free_slots.add(slot, -1);
    if (head > 0) --head;
    --m;
  }
}

}  // namespace

void exchange_sort(std::vector<BUF>& rows) {
  const std::size_t n = rows.size();
  std::vector<std::uint64_t> keys(n);
  for (std::size_t p = 0; p < n; ++p) keys[p] = key_of(rows[p]);
  std::vector<std::size_t> by_key(n);
  std::iota(by_key.begin(), by_key.end(), std::size_t{0});
  std::stable_sort(by_key.begin(), by_key.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

  Fenwick smaller(n);
  std::vector<std::size_t> order(n);
  std::vector<std::size_t> members;
  std::vector<int> smaller_before;
  int smaller_total = 0;
  for (std::size_t first = 0; first < n;) {
    std::size_t last = first;
    while (last < n && keys[by_key[last]] == keys[by_key[first]]) ++last;
    members.assign(by_key.begin() + static_cast<std::ptrdiff_t>(first),
                   by_key.begin() + static_cast<std::ptrdiff_t>(last));
    smaller_before.clear();
    for (std::size_t p : members) smaller_before.push_back(smaller.below(p));
    place_group(members, smaller_before, smaller_total, order.data() + first);
    for (std::size_t p : members) smaller.add(p, 1);
    smaller_total += static_cast<int>(members.size());
    first = last;
  }

  std::vector<BUF> sorted(n);
  for (std::size_t i = 0; i < n; ++i) sorted[i] = rows[order[i]];
  rows = std::move(sorted);
}

int sort_dots(std::size_t n) {
  return n < 2 ? 0 : static_cast<int>((n - 2) / 10 + 1);
}

}  // namespace imtab1
