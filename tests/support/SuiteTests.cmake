# Run after a test program is linked (cmake -P): lists its tests and writes one CTest entry per test
# suite, named "<label>:<suite>", that runs the suite's tests in one process.
# Inputs: TEST_EXECUTABLE, CTEST_FILE, LABEL, ENVIRONMENT (NAME=value items separated by commas),
# PER_TEST (suites, separated by commas, whose tests each keep a process of their own), SCALED
# (suites, separated by commas, that run once at each of 100 %, 150 % and 200 % on the offscreen
# screen that SCREEN describes, as "<label>:<suite>@<percent>").
#
# One process per suite rather than per test: starting a sanitized test program costs about half a
# CPU-second (mapping and patching it, the leak check at exit), which made the starts alone most of a
# test run on two cores. Every test still runs, with its fixture's fresh set-up; only the process is
# shared by the tests of one suite.
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${TEST_EXECUTABLE}")
  message(FATAL_ERROR "no test program at ${TEST_EXECUTABLE}")
endif()
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}\n${errors}")
endif()

string(REPLACE "," ";" environment "${ENVIRONMENT}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "(^|/)DISABLED_")
      set(suite "")
    else()
      list(APPEND suites "${suite}")
      set(count_${suite} 0)
    endif()
  elseif(line MATCHES "^  ([^ ]+)" AND NOT suite STREQUAL "")
    set(test "${CMAKE_MATCH_1}")
    if(NOT test MATCHES "^DISABLED_")
      math(EXPR count_${suite} "${count_${suite}} + 1")
      list(APPEND tests_${suite} "${test}")
    endif()
  endif()
endforeach()

string(REPLACE "," ";" per_test "${PER_TEST}")
string(REPLACE "," ";" scaled "${SCALED}")
set(content "# Generated from ${TEST_EXECUTABLE} --gtest_list_tests; do not edit.\n")
foreach(suite IN LISTS suites)
  set(count ${count_${suite}})
  if(count EQUAL 0)
    continue()
  endif()
  if(suite IN_LIST per_test)
    foreach(test IN LISTS tests_${suite})
      set(name "${LABEL}:${suite}.${test}")
      string(APPEND content
        "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.${test}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES LABELS ${LABEL} TIMEOUT 300"
        " ENVIRONMENT [==[${environment}]==])\n")
    endforeach()
    continue()
  endif()
  # A suite's time grows with its tests: its limit does too, and CTest starts the largest first so
  # that none of them is left running alone at the end. A test that runs the real engine takes up
  # to two minutes on two loaded cores; the limit only ends a suite that hangs.
  math(EXPR timeout "300 + 180 * ${count}")
  if(suite IN_LIST scaled)
    foreach(percent 100 150 200)
      math(EXPR whole "${percent} / 100")
      math(EXPR part "${percent} % 100 / 10")
      set(name "${LABEL}:${suite}@${percent}")
      string(APPEND content
        "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES LABELS ${LABEL} TIMEOUT ${timeout} COST ${count}"
        " ENVIRONMENT [==[${environment};QT_QPA_PLATFORM=offscreen:configfile=${SCREEN};QT_SCALE_FACTOR=${whole}.${part}]==])\n")
    endforeach()
    continue()
  endif()
  set(name "${LABEL}:${suite}")
  string(APPEND content
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES LABELS ${LABEL} TIMEOUT ${timeout} COST ${count}"
    " ENVIRONMENT [==[${environment}]==])\n")
endforeach()
file(WRITE "${CTEST_FILE}.new" "${content}")
file(RENAME "${CTEST_FILE}.new" "${CTEST_FILE}")
