# The tests, built when BUILD_TESTING is on (CTest's switch, on by default;
# include(CTest) in the top CMakeLists.txt). Without them the programs need
# only a C++20 compiler and CMake: GoogleTest and python3 are for the tests.
if(BUILD_TESTING)
  find_package(GTest)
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
