# cmake -DROOT=<source root> -P check-includes.cmake
# Fails when a source includes a header of its own layer's other folders or
# of a higher layer. resources/<x> belongs to <x>.
include(${CMAKE_CURRENT_LIST_DIR}/layer-table.cmake)

# The layer folder of a path below the root: resources/frame/x.h -> frame.
function(owner_of path out)
  string(REGEX MATCH "^[^/]+" top "${path}")
  if(top STREQUAL "resources")
    string(REGEX MATCH "^resources/([^/]+)" m "${path}")
    set(top "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${ROOT}
     ${ROOT}/platform/*.cpp ${ROOT}/platform/*.h
     ${ROOT}/store/*.cpp ${ROOT}/store/*.h ${ROOT}/frame/*.cpp ${ROOT}/frame/*.h
     ${ROOT}/itemlist/*.cpp ${ROOT}/itemlist/*.h ${ROOT}/about/*.cpp ${ROOT}/about/*.h
     ${ROOT}/launch/*.cpp ${ROOT}/launch/*.h ${ROOT}/setup/*.cpp ${ROOT}/setup/*.h
     ${ROOT}/editor/*.cpp ${ROOT}/editor/*.h ${ROOT}/tools/*.cpp ${ROOT}/tools/*.h
     ${ROOT}/corvane/*.cpp ${ROOT}/corvane/*.h ${ROOT}/tessmar/*.cpp ${ROOT}/tessmar/*.h
     ${ROOT}/setupprog/*.cpp ${ROOT}/setupprog/*.h ${ROOT}/resources/*.cpp ${ROOT}/resources/*.h)
set(bad "")
foreach(src ${sources})
  owner_of("${src}" from)
  qel_layer_of("${from}" rank)
  if(rank STREQUAL "")
    continue()
  endif()
  file(STRINGS ${ROOT}/${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX MATCH "\"([^\"]+)\"" m "${line}")
    set(inc "${CMAKE_MATCH_1}")
    owner_of("${inc}" to)
    qel_layer_of("${to}" torank)
    if(torank STREQUAL "" OR to STREQUAL from)
      continue()
    endif()
    if(NOT torank LESS rank)
      list(APPEND bad "${src} includes ${inc}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "includes must point down the layers:\n  ${text}")
endif()
message(STATUS "includes point down the layers")
