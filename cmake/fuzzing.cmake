# -DZT_FUZZ=ON (with clang) builds the libFuzzer targets. Every target of such a
# build is compiled with coverage instrumentation and ASan + UBSan
# (-fsanitize=fuzzer-no-link,...), so that the fuzzers see, and check, the
# code of the libraries they call and not only their own file; only the
# fuzzers link libFuzzer itself. `cmake --build DIR --target zt_fuzzers`
# builds just them.
#
# Each target has a seed corpus in fuzz/corpus/NAME beside its source, and a
# short bounded run of it is a test.
option(ZT_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
set(ZT_FUZZ_RUNS 20000 CACHE STRING "Runs of each fuzz target in the test suite")

if(ZT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZT_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(zt_fuzzers)
endif()

# zt_add_fuzzer(NAME [MAX_LEN BYTES] SOURCES...): inputs of at most 4096
# bytes unless MAX_LEN says more (a coder that works in larger chunks).
function(zt_add_fuzzer name)
  if(NOT ZT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(FUZZER "" "MAX_LEN" "" ${ARGN})
  if(NOT FUZZER_MAX_LEN)
    set(FUZZER_MAX_LEN 4096)
  endif()
  add_executable(${name} ${FUZZER_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(zt_fuzzers ${name})
  # New inputs go to the build folder's corpus, so the seeds stay as committed.
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
  set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME fuzz.${name}
           COMMAND ${name} -runs=${ZT_FUZZ_RUNS} -max_len=${FUZZER_MAX_LEN} -seed=1 ${corpus} ${seeds})
  set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 600)
endfunction()
