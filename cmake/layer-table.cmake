# The layers of the tree, lowest first. A folder uses its own code and the
# folders of lower rank, never one of its own rank or above. resources/<x>
# counts as part of <x>. Shared by the configure-time check of libraries
# (layers.cmake) and the include check (check-includes.cmake).
set(QEL_LAYERS
  "platform=0"
  "store=1"
  "frame=2"
  "itemlist=3" "about=3"
  "launch=4" "setup=4"
  "editor=5"
  "tools=6" "corvane=6" "tessmar=6" "setupprog=6")

# The rank of a top folder ("" for one outside the layers).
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
