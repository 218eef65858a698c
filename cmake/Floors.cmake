# The folders are stacked in floors, each a static library that links only the floors
# below it. A library sees no header but its own and those of the libraries it links:
# its include folder under build/floors/ holds a link to each of its headers and nothing
# else, and no library has the source tree itself on its include path. So an include
# that runs up a floor, or sideways to a folder the library does not link, fails to
# compile, and a call up a floor has no declaration to call.
#
# tarvelo_floor(<target> FOLDERS <folder>... [LINKS <library>...] [EXCLUDE <regex>])
#   FOLDERS  source folders, relative to the top; their .cpp files (not those of their
#            subfolders) for this platform: _win.cpp on Windows, _posix.cpp elsewhere
#   LINKS    the libraries below it that it uses (public: their headers are its callers' too)
#   EXCLUDE  sources to leave out of this build, matched against the full path
#
# The portable floors (no folder named win) are listed in the global property
# TARVELO_PORTABLE_FLOORS, which the header check of the suite reads.
function(tarvelo_floor target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;LINKS;EXCLUDE")
  set(sources)
  set(headers)
  set(portable TRUE)
  foreach(folder IN LISTS arg_FOLDERS)
    file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    file(GLOB folder_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    list(APPEND sources ${folder_sources})
    list(APPEND headers ${folder_headers})
    if(folder MATCHES "(^|/)win$")
      set(portable FALSE)
    endif()
  endforeach()
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win\\.cpp$")
  endif()
  foreach(regex IN LISTS arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${regex}")
  endforeach()

  set(include_dir ${CMAKE_BINARY_DIR}/floors/${target})
  file(REMOVE_RECURSE ${include_dir})
  foreach(header IN LISTS headers)
    get_filename_component(header_dir ${include_dir}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${header_dir})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${include_dir}/${header} SYMBOLIC)
  endforeach()
  file(MAKE_DIRECTORY ${include_dir})

  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${include_dir})
  target_link_libraries(${target} PUBLIC tarvelo_warnings ${arg_LINKS})
  set_target_properties(${target} PROPERTIES TARVELO_FOLDERS "${arg_FOLDERS}")
  if(portable)
    set_property(GLOBAL APPEND PROPERTY TARVELO_PORTABLE_FLOORS ${target})
  endif()
endfunction()
