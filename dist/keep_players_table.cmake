# Run by the install before it puts the shipped data in place. An install
# into the player's own data folder (cmake --install --prefix ~/.local puts
# the data in ~/.local/share/orvantis) shares it with the player's files,
# which the game keeps in its subfolder player/ there. A hall of fame that
# a game wrote into the data folder itself (before the player's files had a
# folder of their own) is moved into player/, once: while player/ has no
# table, and only when it is not the shipped one. An install elsewhere, or
# into a staging folder (DESTDIR, a package), touches nothing.
#
# ORV_DATA_DESTINATION: where the data goes, relative to the prefix;
# ORV_SHIPPED_TABLE: the shipped hall of fame.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
if(IS_ABSOLUTE "${ORV_DATA_DESTINATION}")
  set(data "${ORV_DATA_DESTINATION}")
else()
  set(data "${CMAKE_INSTALL_PREFIX}/${ORV_DATA_DESTINATION}")
endif()
# The installing user's data folder of the game, as the game finds it.
set(players "")
if(IS_ABSOLUTE "$ENV{XDG_DATA_HOME}")
  set(players "$ENV{XDG_DATA_HOME}/orvantis")
elseif(IS_ABSOLUTE "$ENV{HOME}")
  set(players "$ENV{HOME}/.local/share/orvantis")
endif()
if(players STREQUAL "" OR NOT IS_DIRECTORY "${data}")
  return()
endif()
file(REAL_PATH "${data}" data)
file(REAL_PATH "${players}" players)
if(NOT data STREQUAL players)
  return()
endif()
set(table "${data}/highscre.dat")
set(own "${data}/player")
if(NOT EXISTS "${table}" OR IS_SYMLINK "${table}" OR IS_DIRECTORY "${table}" OR
   EXISTS "${own}/highscre.dat" OR IS_SYMLINK "${own}/highscre.dat")
  return()
endif()
file(SHA256 "${table}" old)
file(SHA256 "${ORV_SHIPPED_TABLE}" shipped)
if(old STREQUAL shipped)
  return()
endif()
if(NOT IS_DIRECTORY "${own}")
  file(MAKE_DIRECTORY "${own}")
  file(CHMOD "${own}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endif()
file(RENAME "${table}" "${own}/highscre.dat")
message(STATUS "Keeping the player's hall of fame: ${own}/highscre.dat")
