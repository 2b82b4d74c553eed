# The suite's warnings, on every target. They become errors only with
# -DZT_WERROR=ON, which the project's own checks (tools/test.sh) set: another
# compiler or version may warn where ours do not, and a user's or a
# distribution's build must not fail for it.
option(ZT_WERROR "Treat compiler warnings as errors (the project's own checks)" OFF)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
if(ZT_WERROR)
  add_compile_options(-Werror)
endif()
# GCC 12 reports -Wrestrict inside std::string's own copy when a short string
# is concatenated at -O3 (Release), where nothing overlaps; later GCCs do not.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
