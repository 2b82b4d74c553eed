// IMTAB1: builds a type I input dictionary from a character-type table and
// names it in the registry _user1.dat. Usage: IMTAB1 infile outfile.
#include "build_flow.h"
#include "exchange_sort.h"

int main(int argc, char** argv) {
  return imtab1::run(argc, argv, imtab1::exchange_sort);
}
