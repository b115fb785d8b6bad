# Run after each build of a test program: lists its cases and writes CTEST_FILE, which registers
# one CTest test per suite, run as `program --gtest_filter=Suite.*`.
#
# Called with -D for: TEST_EXECUTABLE, TEST_EXECUTOR (empty, or the emulator that runs it),
# TEST_WORKING_DIR, TEST_PROPERTIES (the properties of every test, as a list), TEST_TIMEOUT (for
# the listing) and CTEST_FILE.
cmake_minimum_required(VERSION 3.20)

execute_process(
  COMMAND ${TEST_EXECUTOR} "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT ${TEST_TIMEOUT}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} did not list its tests (${result}):\n${listing}${errors}")
endif()

# A suite's line starts in the first column and ends its name with a dot ("Suite.", or
# "Typed/0.  # TypeParam = int"); its cases follow, indented.
string(REPLACE "\r" "" listing "${listing}")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #]+)\\.( .*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${TEST_EXECUTABLE} listed no tests:\n${listing}")
endif()

# Bracket arguments hold any name, path or value as it stands.
function(bracketed out)
  set(words)
  foreach(word IN LISTS ARGN)
    list(APPEND words "[==[${word}]==]")
  endforeach()
  list(JOIN words " " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

bracketed(command ${TEST_EXECUTOR} "${TEST_EXECUTABLE}")
bracketed(properties WORKING_DIRECTORY "${TEST_WORKING_DIR}" ${TEST_PROPERTIES})
set(text "")
foreach(suite IN LISTS suites)
  bracketed(name "${suite}")
  bracketed(filter "--gtest_filter=${suite}.*")
  string(APPEND text "add_test(${name} ${command} ${filter})\n"
    "set_tests_properties(${name} PROPERTIES ${properties})\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${text}")
