# nlohmann/json is header-only. Its headers are copied into a folder of the build's own,
# so the cross builds never put /usr/include on their include path.
set(TARVELO_JSON_SOURCE "/usr/include/nlohmann" CACHE PATH "nlohmann/json header folder")
set(json_include ${CMAKE_BINARY_DIR}/third_party/include)
if(NOT EXISTS ${json_include}/nlohmann/json.hpp)
  if(NOT EXISTS ${TARVELO_JSON_SOURCE}/json.hpp)
    message(FATAL_ERROR "nlohmann/json not found in ${TARVELO_JSON_SOURCE}; run scripts/deps.sh")
  endif()
  file(COPY ${TARVELO_JSON_SOURCE} DESTINATION ${json_include})
endif()
add_library(tarvelo_json INTERFACE)
target_include_directories(tarvelo_json SYSTEM INTERFACE ${json_include})
