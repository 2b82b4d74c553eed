# Menu entries 2 and 3: the table lookups, their index and the table search.
target_sources(xlate_gb_big5 PRIVATE g2b_code.cpp table_search.cpp)
# The installed data folder as configured, and the same folder relative to the
# installed XLATE (an installed tree that was moved, or a package).
target_compile_definitions(xlate_gb_big5 PRIVATE ZT_GB2BIG_DIR="${ZT_DATA_DIR}"
                                                 ZT_GB2BIG_RELATIVE_DIR="${ZT_GB2BIG_RELATIVE_DIR}")

# The shipped table: installed with the suite, and copied beside the built
# program so that build/bin/XLATE finds it.
set(GB2BIG_TABLE ${PROJECT_SOURCE_DIR}/data/GB2BIG.TAB)
install(FILES ${GB2BIG_TABLE} DESTINATION ${ZT_DATA_SUBDIR})
add_custom_command(OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/GB2BIG.TAB
                   COMMAND ${CMAKE_COMMAND} -E copy ${GB2BIG_TABLE} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/GB2BIG.TAB
                   DEPENDS ${GB2BIG_TABLE})
add_custom_target(gb2big_table ALL DEPENDS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/GB2BIG.TAB)
add_dependencies(XLATE gb2big_table)

if(BUILD_TESTING)
  zt_add_test(xlate_gb_big5_test tests/g2b_code_test.cpp tests/gb_big5_loops_test.cpp
    tests/fast_paths_test.cpp tests/coder_pump_test.cpp)
  if(NOT WIN32)
    # Held to the system's iconv; tables met as FIFOs and links: POSIX only.
    target_sources(xlate_gb_big5_test PRIVATE tests/gb_big5_e2e_test.cpp tests/table_search_test.cpp)
  endif()
  target_link_libraries(xlate_gb_big5_test PRIVATE xlate_gb_big5 xlate_testing)
  # The table search's test installs the build under another prefix.
  target_compile_definitions(xlate_gb_big5_test PRIVATE ZT_GB2BIG_DIR="${ZT_DATA_DIR}"
    ZT_CMAKE_COMMAND="${CMAKE_COMMAND}" ZT_BUILD_DIR="${CMAKE_BINARY_DIR}"
    ZT_BIN_SUBDIR="${CMAKE_INSTALL_BINDIR}" ZT_DATA_SUBDIR="${ZT_DATA_SUBDIR}")
  add_dependencies(xlate_gb_big5_test XLATE)
endif()

# Inputs of up to 12 KiB: many blocks, cut into pieces anywhere.
zt_add_fuzzer(gb_big5_fuzzer MAX_LEN 12288 fuzz/gb_big5_fuzzer.cpp)
if(TARGET gb_big5_fuzzer)
  target_link_libraries(gb_big5_fuzzer PRIVATE xlate_gb_big5 xlate_testing)
endif()
