# Run by CPack after the staging install and before the package is built, as
# Debian's dh_strip and dh_compress would: the programs stripped, the manual
# pages and the changelog compressed with gzip -9n (no name, no time).
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT IS_DIRECTORY ${root})
  message(FATAL_ERROR "no staging folder ${root}")
endif()

file(GLOB programs ${root}/bin/* ${root}/libexec/ztsuite/*)
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_ZT_STRIP} --strip-unneeded --remove-section=.comment
                          --remove-section=.note ${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(COPY ${CPACK_ZT_CHANGELOG} DESTINATION ${root}/${CPACK_ZT_DOCDIR})
file(GLOB pages ${root}/${CPACK_ZT_MANDIR}/man1/*.1)
foreach(file IN LISTS pages ITEMS ${root}/${CPACK_ZT_DOCDIR}/changelog)
  execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
