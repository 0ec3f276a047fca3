# The layers of the tree. Includes and libraries point downwards only: a
# folder uses its own code and the folders of lower rank, never a folder of
# its own rank or above. resources/<x> counts as part of <x>.
set(QEL_LAYERS
  "platform=0"
  "store=1"
  "frame=2"
  "itemlist=3" "about=3"
  "launch=4" "setup=4"
  "editor=5"
  "tools=6" "corvane=6" "tessmar=6" "setupprog=6")

# Libraries: every project library links only libraries of lower layers (or
# of its own folder). Checked at configure time.
function(qel_layer_of dir out)
  set(rank "")
  foreach(entry ${QEL_LAYERS})
    string(REPLACE "=" ";" kv ${entry})
    list(GET kv 0 name)
    list(GET kv 1 value)
    if(dir STREQUAL name)
      set(rank ${value})
    endif()
  endforeach()
  set(${out} "${rank}" PARENT_SCOPE)
endfunction()

function(qel_top_folder target out)
  get_target_property(src ${target} SOURCE_DIR)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
  string(REGEX REPLACE "/.*" "" top "${rel}")
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

function(qel_check_library_layers)
  get_property(dirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  set(targets "")
  set(queue ${dirs})
  while(queue)
    list(POP_FRONT queue d)
    get_property(t DIRECTORY ${d} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${t})
    get_property(sub DIRECTORY ${d} PROPERTY SUBDIRECTORIES)
    list(APPEND queue ${sub})
  endwhile()
  foreach(t ${targets})
    qel_top_folder(${t} top)
    qel_layer_of("${top}" rank)
    if(rank STREQUAL "")
      continue()  # tests and helpers outside the layers
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(NOT libs)
      continue()
    endif()
    foreach(lib ${libs})
      if(NOT TARGET ${lib})
        continue()
      endif()
      get_target_property(imported ${lib} IMPORTED)
      if(imported)
        continue()
      endif()
      qel_top_folder(${lib} libtop)
      qel_layer_of("${libtop}" librank)
      if(librank STREQUAL "" OR libtop STREQUAL top)
        continue()
      endif()
      if(NOT librank LESS rank)
        message(FATAL_ERROR "${t} (${top}/) links ${lib} (${libtop}/): libraries point down the layers only")
      endif()
    endforeach()
  endforeach()
endfunction()
qel_check_library_layers()

# Includes: a test reads every source's #include lines.
if(BUILD_TESTING)
  add_test(NAME Layers.IncludesPointDown
           COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} "-DLAYERS=${QEL_LAYERS}"
                   -P ${PROJECT_SOURCE_DIR}/cmake/check-includes.cmake)
endif()
