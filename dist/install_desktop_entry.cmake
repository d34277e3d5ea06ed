# Run at install time (install(CODE) in dist/CMakeLists.txt): installs the
# desktop entry with the absolute path of the installed executable as its
# Exec=, quoted as the desktop entry standard has it where the path
# holds a blank or a character the standard reserves.
#
#   ORV_DESKTOP_ENTRY    the entry as the sources hold it
#   ORV_INSTALLED_ENTRY  the folder where the entry to install is made first
#   ORV_ENTRY_FOLDER     the entry's folder, below the prefix or absolute
#   ORV_EXECUTABLE       the executable, below the prefix or absolute

function(orv_below_prefix path out)
  if(NOT IS_ABSOLUTE "${path}")
    set(path "${CMAKE_INSTALL_PREFIX}/${path}")
  endif()
  cmake_path(NORMAL_PATH path)
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

orv_below_prefix("${ORV_EXECUTABLE}" executable)
orv_below_prefix("${ORV_ENTRY_FOLDER}" folder)
if(executable MATCHES "^[A-Za-z0-9/._+-]+$")
  set(exec "${executable}")
else()
  # In double quotes ", `, $ and \ take a backslash before them; then every
  # backslash of the value is doubled, and a % is written %%.
  set(quoted "${executable}")
  foreach(reserved "\\" "\"" "`" "$")
    string(REPLACE "${reserved}" "\\${reserved}" quoted "${quoted}")
  endforeach()
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(exec "\"${quoted}\"")
endif()

file(READ "${ORV_DESKTOP_ENTRY}" entry)
string(REGEX MATCH "\nExec=[^\n]*" line "${entry}")
if(NOT line)
  message(FATAL_ERROR "${ORV_DESKTOP_ENTRY} has no Exec= line")
endif()
string(REPLACE "${line}" "\nExec=${exec}" entry "${entry}")
# Made in a folder of this install's own: installs into other prefixes may
# run from the same build at once.
string(RANDOM LENGTH 8 random)
string(SHA1 unique "$ENV{DESTDIR}|${folder}|${exec}|${random}")
set(made "${ORV_INSTALLED_ENTRY}/${unique}/orvantis.desktop")
file(WRITE "${made}" "${entry}")
file(INSTALL DESTINATION "${folder}" TYPE FILE FILES "${made}")
file(REMOVE_RECURSE "${ORV_INSTALLED_ENTRY}/${unique}")
