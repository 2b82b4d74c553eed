# -DZT_FUZZ=ON (with clang) builds the libFuzzer targets. Each target has a
# seed corpus in fuzz/corpus/NAME beside its source, and a short bounded run
# of it is a test.
option(ZT_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
set(ZT_FUZZ_RUNS 20000 CACHE STRING "Runs of each fuzz target in the test suite")

function(zt_add_fuzzer name)
  if(NOT ZT_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
  # New inputs go to a folder of the build, never into the committed seeds.
  set(found ${CMAKE_CURRENT_BINARY_DIR}/fuzz-corpus/${name})
  file(MAKE_DIRECTORY ${found})
  add_test(NAME fuzz.${name}
           COMMAND ${name} -runs=${ZT_FUZZ_RUNS} -max_len=4096 -seed=1 ${found} ${corpus})
  set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 600)
endfunction()
