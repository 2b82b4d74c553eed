// The coders' loops for the tests and the fuzz targets: every one this
// processor runs is tested, and those it does not are named.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "simd/implementation.h"

namespace xlate::testing {

// The loops this processor runs, best first. The first call says on stderr
// which it does not run, and so which this run leaves untested.
inline const std::vector<simd::Loop>& loops_here() {
  static const std::vector<simd::Loop> loops = [] {
    std::vector<simd::Loop> here;
    for (const simd::Loop loop : simd::kLoops) {
      if (simd::runs_here(loop)) {
        here.push_back(loop);
      } else {
        std::fprintf(stderr, "The %s loop does not run here: not tested.\n",
                     std::string(simd::name_of(loop)).c_str());
      }
    }
    return here;
  }();
  return loops;
}

// The loops this processor does not run, by name ("" for none).
inline std::string loops_not_here() {
  std::string names;
  for (const simd::Loop loop : simd::kLoops) {
    if (simd::runs_here(loop)) continue;
    if (!names.empty()) names += ", ";
    names += simd::name_of(loop);
  }
  return names;
}

}  // namespace xlate::testing
