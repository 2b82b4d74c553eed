# Windows: a ZIP of one folder, ztsuite-VERSION-win64/, made by `cpack -G ZIP`
# in the cross-build (README, "Windows"): the four programs, GB2BIG.TAB beside
# them, the manual pages as text in manual/, the README and the copyright.
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION . RENAME COPYRIGHT.txt)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME ztsuite)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME ztsuite-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

# A Debian package of the suite: `cpack -G DEB` in a Release build (README,
# "Packaging"). It holds the four programs, GB2BIG.TAB, the manual pages, the
# copyright file and the changelog; dpkg-shlibdeps computes its dependencies.
# The programs find the table relative to themselves, so the package may be
# built from a tree configured for any prefix; configure with
# -DCMAKE_INSTALL_PREFIX=/usr so that the configured folder is the package's
# too.
set(ZT_PACKAGE_CONTACT "ztsuite developers <ztsuite@example.org>"
    CACHE STRING "The package's maintainer, \"Name <address>\"")

install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
               ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ztsuite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZT_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "HZ/GB/BIG5 converter and input dictionary builders")
# The summary above is the synopsis line; CPack indents these lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The companion tools of a Chinese word processor for MS-DOS, in its GB (ZTX)
and BIG5 (ZTV) editions, rebuilt for POSIX systems: XLATE converts HZ, GB 2312
and BIG5 text and ZTX documents byte for byte, and cuts huge files into
pieces; IMTAB1 and IMTAB2 build the word processor's character and phrase input
dictionaries; the installer (in /usr/libexec/ztsuite, never on PATH) writes
its settings file _ZTV.INI.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# After the staging install: what Debian's own packaging tools do (strip the
# programs, compress the manual pages, add the changelog).
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_staging.cmake)
set(CPACK_ZT_STRIP ${CMAKE_STRIP})
set(CPACK_ZT_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog)
set(CPACK_ZT_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_ZT_MANDIR ${CMAKE_INSTALL_MANDIR})
include(CPack)
