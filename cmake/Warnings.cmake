add_library(tarvelo_warnings INTERFACE)
target_compile_options(tarvelo_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wformat=2 -Wundef -Wpedantic)
# GCC 12 reports impossible overlaps inside std::string's own inlined code (GCC bug
# 105651); the warning says nothing about our code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tarvelo_warnings INTERFACE -Wno-restrict)
endif()
