// Menu entries 2 and 3: conversion between GB and BIG5 through GB2BIG.TAB.
#pragma once

#include "files.h"

namespace xlate {

// Menu entry 2: GB text or ZTX document to BIG5 through GB2BIG.TAB. False,
// with nothing written, when no table can be found and read.
bool run_gb_to_big5(zt::InputFile& in, zt::OutputFile& out, bool ztx_document);
// Menu entry 3: BIG5 text to GB, the same way.
bool run_big5_to_gb(zt::InputFile& in, zt::OutputFile& out);

}  // namespace xlate
