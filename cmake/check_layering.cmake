# Run by the target `layering` (cmake/layering.cmake): reads the includes
# of every source of the listed libraries and fails the build on one that
# a library may not use.
cmake_minimum_required(VERSION 3.20)
include(${MANIFEST})

# What host-free code never includes: files, streams, time, threads, the
# operating system's calls and the window.
set(host_headers "^(cstdio|stdio\\.h|iostream|fstream|istream|ostream|filesystem|chrono|ctime|time\\.h|thread|unistd\\.h|fcntl\\.h|sys/.*|SDL.*)$")

set(faults)
foreach(library IN LISTS ORV_LIBRARIES)
  set(host_free FALSE)
  if(library IN_LIST ORV_HOST_FREE)
    set(host_free TRUE)
  endif()
  foreach(file IN LISTS ORV_SOURCES_${library})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header ${CMAKE_MATCH_1})
        if(header IN_LIST ORV_ALLOWED_${library})
          # its own, or of a library it links
        elseif(header IN_LIST ORV_LISTED)
          list(APPEND faults "${file}: ${library} does not link the library of \"${header}\"")
        elseif(NOT header MATCHES "^(tests|bench|fuzz)/" OR host_free)
          list(APPEND faults "${file}: ${library} includes \"${header}\", which no library lists")
        endif()
      elseif(host_free AND line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        if(CMAKE_MATCH_1 MATCHES "${host_headers}")
          list(APPEND faults "${file}: ${library} is host-free and may not include <${CMAKE_MATCH_1}>")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that break the layers:\n  ${text}")
endif()
file(TOUCH ${STAMP})
