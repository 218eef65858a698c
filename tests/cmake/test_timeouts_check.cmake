# Runs the configure step of small projects that use cmake/TestTimeouts.cmake and checks
# which ones it refuses. Usage: cmake -DMODULE=<cmake/TestTimeouts.cmake> -DWORK=<folder>
#   -DGENERATOR=<the build's generator> -DMAKE_PROGRAM=<its program> -P this
# The build's own generator: the default one needs make, which a machine that builds
# with Ninja may not have.
set(cases
    "all timed|0|-"
    "zero timeout|1|entries without a TIMEOUT in .*/zero timeout: second"
    "untimed entry|1|entries without a TIMEOUT in .*/untimed entry: second"
    "unchecked folder|1|/unchecked folder/sub adds ctest entries but does not call tarvelo_check_test_timeouts")

foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 refused)
  list(GET fields 2 message)
  set(source "${WORK}/${name}")
  file(REMOVE_RECURSE "${source}")
  set(second_timeout "TIMEOUT 5")
  if(name STREQUAL "zero timeout")
    set(second_timeout "TIMEOUT 0")
  elseif(name STREQUAL "untimed entry")
    set(second_timeout "LABELS x")
  endif()
  set(sub_check "tarvelo_check_test_timeouts()")
  if(name STREQUAL "unchecked folder")
    set(sub_check "")
  endif()
  file(WRITE "${source}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(timeouts NONE)
include(\"${MODULE}\")
enable_testing()
tarvelo_check_test_timeouts()
add_test(NAME first COMMAND true)
set_tests_properties(first PROPERTIES TIMEOUT 5)
add_test(NAME second COMMAND true)
set_tests_properties(second PROPERTIES ${second_timeout})
add_subdirectory(sub)
tarvelo_require_test_timeout_checks()
")
  file(WRITE "${source}/sub/CMakeLists.txt" "${sub_check}
add_test(NAME third COMMAND true)
set_tests_properties(third PROPERTIES TIMEOUT 5)
")
  execute_process(COMMAND ${CMAKE_COMMAND} -G "${GENERATOR}" "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}"
                          -S "${source}" -B "${source}/build"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(refused AND status EQUAL 0)
    message(FATAL_ERROR "${name}: the configure step passed; it should have failed")
  elseif(NOT refused AND NOT status EQUAL 0)
    message(FATAL_ERROR "${name}: the configure step failed:\n${err}")
  endif()
  string(REGEX REPLACE "[ \n]+" " " flat "${err}")
  if(refused AND NOT flat MATCHES "${message}")
    message(FATAL_ERROR "${name}: the configure step failed without saying why:\n${err}")
  endif()
  message(STATUS "${name}: as expected")
endforeach()
