// The checking pass over the sorted rows: of two neighbouring rows equal in
// both index string and character, one is dropped.
#pragma once

#include <vector>

#include "table_reader.h"

namespace imtab1 {

// Drops repeated neighbours; returns the number of progress dots: one each
// time a position 0, 10, 20, ... is looked at, again after a drop there.
int drop_repeated_rows(std::vector<BUF>& rows);

}  // namespace imtab1
