# Every ctest entry has a TIMEOUT, so a hang (a modal box nobody answers, a read that
# never returns) fails a run instead of stalling it until CI's own limit.
#
# CMake 3.25 reads a test's properties only in the folder that added the test, so a
# folder that adds tests calls tarvelo_check_test_timeouts() once, which checks them when
# that folder is done; tarvelo_require_test_timeout_checks(), called at the end of the
# top level, fails the configure step for any folder with tests that made no such call.

function(tarvelo_check_test_timeouts)
  set_property(GLOBAL APPEND PROPERTY TARVELO_TIMEOUT_CHECKED_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR})
  cmake_language(DEFER CALL _tarvelo_check_test_timeouts_here)
endfunction()

function(_tarvelo_check_test_timeouts_here)
  get_property(tests DIRECTORY PROPERTY TESTS)
  set(missing "")
  foreach(test IN LISTS tests)
    get_test_property(${test} TIMEOUT timeout)
    # Unset gives NOTFOUND, and 0 means no limit to ctest: both are false here.
    if(NOT timeout)
      list(APPEND missing ${test})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " names)
    message(FATAL_ERROR "ctest entries without a TIMEOUT in ${CMAKE_CURRENT_SOURCE_DIR}: ${names}; "
                        "give each a limit a few times its usual length")
  endif()
endfunction()

function(_tarvelo_folders_with_tests folder result)
  get_property(tests DIRECTORY ${folder} PROPERTY TESTS)
  set(found "")
  if(tests)
    list(APPEND found ${folder})
  endif()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    _tarvelo_folders_with_tests(${subfolder} below)
    list(APPEND found ${below})
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

function(tarvelo_require_test_timeout_checks)
  _tarvelo_folders_with_tests(${CMAKE_SOURCE_DIR} folders)
  get_property(checked GLOBAL PROPERTY TARVELO_TIMEOUT_CHECKED_FOLDERS)
  foreach(folder IN LISTS folders)
    if(NOT folder IN_LIST checked)
      message(FATAL_ERROR "${folder} adds ctest entries but does not call tarvelo_check_test_timeouts(), "
                          "which makes sure each has a TIMEOUT")
    endif()
  endforeach()
endfunction()
