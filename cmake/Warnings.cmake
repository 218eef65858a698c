add_library(tarvelo_warnings INTERFACE)
target_compile_options(tarvelo_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wformat=2 -Wundef -Wpedantic)
