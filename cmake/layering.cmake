# The rules of the layers, checked by every build (the target `layering`):
# the sources of a library include only its own headers and those of the
# libraries it links, directly or through what those pass on publicly; and
# the libraries named host-free include no system header for files,
# streams, time or a window. A header belongs to the library that lists it.

# The headers a library lists, relative to the source tree.
function(orv_listed_headers target out)
  get_target_property(sources ${target} SOURCES)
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
  get_target_property(queue ${target} LINK_LIBRARIES)
  set(visible)
  while(queue)
    list(POP_FRONT queue library)
    if(NOT library MATCHES "^orv_" OR library IN_LIST visible)
      continue()
    endif()
    list(APPEND visible ${library})
    # A private dependency of a static library shows as $<LINK_ONLY:...>:
    # it is linked, but its headers are not passed on.
    get_target_property(public ${library} INTERFACE_LINK_LIBRARIES)
    if(public)
      list(FILTER public EXCLUDE REGEX "^\\$<LINK_ONLY:")
      list(APPEND queue ${public})
    endif()
  endwhile()
  set(${out} ${visible} PARENT_SCOPE)
endfunction()

# orv_check_layers(LIBRARIES lib... HOST_FREE lib...)
function(orv_check_layers)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "" "LIBRARIES;HOST_FREE")
  set(manifest ${CMAKE_BINARY_DIR}/layering/manifest.cmake)
  set(text "set(ORV_LIBRARIES ${ARG_LIBRARIES})\nset(ORV_HOST_FREE ${ARG_HOST_FREE})\n")
  set(all_sources)
  foreach(library IN LISTS ARG_LIBRARIES)
    orv_listed_headers(${library} allowed)
    orv_visible_libraries(${library} visible)
    foreach(other IN LISTS visible)
      orv_listed_headers(${other} headers)
      list(APPEND allowed ${headers})
    endforeach()
    get_target_property(sources ${library} SOURCES)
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
