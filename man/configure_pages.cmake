# Fills the installed folders into the manual pages, for the prefix given as
# ZT_MAN_PREFIX: run when the suite is configured (the pages of the build
# tree) and again when it is installed, for the prefix actually installed to.
# Reads ZT_MAN_PAGES, ZT_MAN_SOURCE_DIR, ZT_MAN_OUTPUT_DIR, PROJECT_VERSION,
# ZT_DATA_SUBDIR and ZT_LIBEXEC_DIR (relative to the prefix, or absolute) and
# ZT_GB2BIG_RELATIVE_DIR.
function(zt_full_path out dir)
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${ZT_MAN_PREFIX}/${dir}")
  endif()
  cmake_path(NORMAL_PATH dir)
  string(REGEX REPLACE "(.)/$" "\\1" dir "${dir}")
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

function(zt_configure_man_pages)
  zt_full_path(ZT_DATA_DIR "${ZT_DATA_SUBDIR}")
  zt_full_path(ZT_LIBEXEC_FULL_DIR "${ZT_LIBEXEC_DIR}")
  foreach(page IN LISTS ZT_MAN_PAGES)
    configure_file(${ZT_MAN_SOURCE_DIR}/${page}.1.in ${ZT_MAN_OUTPUT_DIR}/${page}.1 @ONLY)
  endforeach()
endfunction()
zt_configure_man_pages()
