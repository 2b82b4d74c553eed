// IMTAB1 with the quadratic exchange procedure written plainly over C
// strings, for the benchmark's comparison of whole runs.
#include <utility>
#include <vector>

#include "build_flow.h"
#include "literal_sort.h"

namespace {

void literal_order(std::vector<imtab1::BUF>& rows) {
  rows = imtab1::literal_sorted(std::move(rows));
}

}  // namespace

int main(int argc, char** argv) {
  return imtab1::run(argc, argv, literal_order);
}
