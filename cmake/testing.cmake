# The tests, built when BUILD_TESTING is on (CTest's switch, on by default;
# include(CTest) in the top CMakeLists.txt). Without them the programs need
# only a C++20 compiler and CMake: GoogleTest and python3 are for the tests.
# A cross-build (Windows, cmake/mingw-w64-x86_64.cmake) builds GoogleTest
# from its sources (Debian: googletest, in /usr/src/googletest) with the same
# compiler; its tests run through CMAKE_CROSSCOMPILING_EMULATOR (Wine).
set(ZT_GTEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest's sources, built with the suite when cross-compiling")
if(BUILD_TESTING AND CMAKE_CROSSCOMPILING AND NOT TARGET GTest::gtest)
  if(NOT EXISTS ${ZT_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's sources not found in ${ZT_GTEST_SOURCE_DIR} (Debian: "
                        "googletest), or configure with -DBUILD_TESTING=OFF to build the programs alone")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZT_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
  # GoogleTest's own build names them GTest::gtest and GTest::gtest_main.
  set(GTest_FOUND TRUE)
endif()
if(BUILD_TESTING)
  if(NOT GTest_FOUND)
    find_package(GTest)
  endif()
  if(NOT GTest_FOUND)
    message(FATAL_ERROR "GoogleTest not found: install it (Debian: libgtest-dev), "
                        "or configure with -DBUILD_TESTING=OFF to build the programs alone")
  endif()
  include(GoogleTest)
endif()

# One helper adds a GoogleTest executable; end-to-end tests find the built
# programs through ZT_BIN_DIR. Test targets stand inside if(BUILD_TESTING)
# in each CMakeLists.txt, so that a build without the tests needs none of
# their tools.
function(zt_add_test name)
  if(NOT BUILD_TESTING)
    message(FATAL_ERROR "zt_add_test(${name}) outside if(BUILD_TESTING): "
                        "put the test's lines inside that block")
  endif()
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE zt_testing GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ZT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
