# The rules of the layers, checked by every build (the target `layering`):
# the libraries link each other without a cycle (refused when the build is
# configured); the sources of every library of the project, the tools' and
# the tests' too, include only its own headers and those of the libraries
# it links, directly or through what those pass on publicly; and the
# libraries named host-free include no system header for files, streams,
# time or a window. A header belongs to the library that lists it; one of
# the tests, the benchmarks or the fuzz targets that no library lists is a
# helper of theirs, which any of their libraries may include.

# Every library target made in the folder `dir` and below it.
function(orv_project_libraries dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(found)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "_LIBRARY$")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    orv_project_libraries(${folder} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Of `links`, the project's libraries, each once.
function(orv_ours links out)
  set(ours)
  foreach(link IN LISTS links)
    get_property(known GLOBAL PROPERTY ORV_LAYER_${link})
    if(known AND NOT link IN_LIST ours)
      list(APPEND ours ${link})
    endif()
  endforeach()
  set(${out} ${ours} PARENT_SCOPE)
endfunction()

# The project's libraries that `target` links itself, privately or not.
function(orv_linked_libraries target out)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(links ${target} LINK_LIBRARIES)
  endif()
  if(NOT links)
    set(links)
  endif()
  list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
  orv_ours("${links}" linked)
  set(${out} ${linked} PARENT_SCOPE)
endfunction()

# Walks the links from `library` (reached by the libraries in `path`), and
# stops the configuration at the first library reached again on its own
# path.
function(orv_walk_links library path)
  get_property(state GLOBAL PROPERTY ORV_LAYER_${library})
  if(state STREQUAL "walked")
    return()
  endif()
  if(state STREQUAL "walking")
    list(FIND path ${library} at)
    list(SUBLIST path ${at} -1 cycle)
    list(APPEND cycle ${library})
    list(JOIN cycle " -> " text)
    message(FATAL_ERROR "The libraries link each other in a cycle: ${text}. Each layer links only "
      "those below it (HACKING.md, The layers).")
  endif()
  set_property(GLOBAL PROPERTY ORV_LAYER_${library} walking)
  list(APPEND path ${library})
  orv_linked_libraries(${library} linked)
  foreach(next IN LISTS linked)
    orv_walk_links(${next} "${path}")
  endforeach()
  set_property(GLOBAL PROPERTY ORV_LAYER_${library} walked)
endfunction()

function(orv_refuse_cycles libraries)
  foreach(library IN LISTS libraries)
    set_property(GLOBAL PROPERTY ORV_LAYER_${library} unwalked)
  endforeach()
  foreach(library IN LISTS libraries)
    orv_walk_links(${library} "")
  endforeach()
endfunction()

# The headers a library lists, relative to the source tree.
function(orv_listed_headers target out)
  get_target_property(sources ${target} SOURCES)
  if(NOT sources)
    set(sources)
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  set(headers)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.h$")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
      list(APPEND headers ${path})
    endif()
  endforeach()
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# The project's libraries whose headers `target` may include: those it
# links, and those that they link publicly, and so on.
function(orv_visible_libraries target out)
  orv_linked_libraries(${target} queue)
  set(visible)
  while(queue)
    list(POP_FRONT queue library)
    if(library IN_LIST visible)
      continue()
    endif()
    list(APPEND visible ${library})
    # A private dependency of a static library shows as $<LINK_ONLY:...>:
    # it is linked, but its headers are not passed on.
    get_target_property(public ${library} INTERFACE_LINK_LIBRARIES)
    if(public)
      list(FILTER public EXCLUDE REGEX "^\\$<LINK_ONLY:")
      orv_ours("${public}" public)
      list(APPEND queue ${public})
    endif()
  endwhile()
  set(${out} ${visible} PARENT_SCOPE)
endfunction()

# orv_check_layers(HOST_FREE lib...): every library of the project.
function(orv_check_layers)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "" "HOST_FREE")
  orv_project_libraries(${PROJECT_SOURCE_DIR} ARG_LIBRARIES)
  orv_refuse_cycles("${ARG_LIBRARIES}")
  set(manifest ${CMAKE_BINARY_DIR}/layering/manifest.cmake)
  set(text "set(ORV_LIBRARIES ${ARG_LIBRARIES})\nset(ORV_HOST_FREE ${ARG_HOST_FREE})\n")
  set(all_sources)
  set(all_listed)
  foreach(library IN LISTS ARG_LIBRARIES)
    orv_listed_headers(${library} listed)
    list(APPEND all_listed ${listed})
  endforeach()
  string(APPEND text "set(ORV_LISTED ${all_listed})\n")
  foreach(library IN LISTS ARG_LIBRARIES)
    orv_listed_headers(${library} allowed)
    orv_visible_libraries(${library} visible)
    foreach(other IN LISTS visible)
      orv_listed_headers(${other} headers)
      list(APPEND allowed ${headers})
    endforeach()
    get_target_property(sources ${library} SOURCES)
    if(NOT sources)
      set(sources)  # an interface library of headers made by the build
    endif()
    get_target_property(dir ${library} SOURCE_DIR)
    set(files)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      if(path MATCHES "^${PROJECT_SOURCE_DIR}/")
        list(APPEND files ${path})
      endif()
    endforeach()
    list(APPEND all_sources ${files})
    string(APPEND text "set(ORV_SOURCES_${library} ${files})\n"
      "set(ORV_ALLOWED_${library} ${allowed})\n")
  endforeach()
  file(WRITE ${manifest} "${text}")
  set(stamp ${CMAKE_BINARY_DIR}/layering/checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DSTAMP=${stamp}
      -P ${PROJECT_SOURCE_DIR}/cmake/check_layering.cmake
    DEPENDS ${all_sources} ${manifest} ${PROJECT_SOURCE_DIR}/cmake/check_layering.cmake
    COMMENT "Checking the includes of each layer"
    VERBATIM)
  add_custom_target(layering ALL DEPENDS ${stamp})
endfunction()
