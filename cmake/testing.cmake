# One helper adds a GoogleTest executable; end-to-end tests find the built
# programs through ZT_BIN_DIR.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

function(zt_add_test name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE zt_testing GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ZT_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
