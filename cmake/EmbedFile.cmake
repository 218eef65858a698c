# Turns a file into a C++ source that returns its bytes. Run with cmake -P:
#   -DINPUT=file -DOUTPUT=generated.cpp -DHEADER=declaring/header.h
#   -DFUNCTION=qualified::Name   (declared in HEADER as std::span<const unsigned char> Name())
foreach(var INPUT OUTPUT HEADER FUNCTION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "EmbedFile.cmake: -D${var}=... is required")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "EmbedFile.cmake: ${INPUT} is empty")
endif()
math(EXPR byte_count "${hex_length} / 2")
get_filename_component(input_name "${INPUT}" NAME)

# Sixteen bytes a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")

file(WRITE "${OUTPUT}"
"// Generated at build time from ${input_name} (${byte_count} bytes) by cmake/EmbedFile.cmake.
#include \"${HEADER}\"

namespace {

const unsigned char kBytes[${byte_count}] = {
    ${bytes}
};

}  // namespace

std::span<const unsigned char> ${FUNCTION}() { return kBytes; }
")
