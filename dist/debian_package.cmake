# Run by CPack on the files staged for the Debian package, before it packs
# them (CPACK_PRE_BUILD_SCRIPTS): the executable moves to /usr/games, where
# Debian's policy puts games, and the desktop entry starts it there; the
# data stays where the executable finds it (../share/orvantis from
# /usr/games as from /usr/bin); lintian's override says that fwrem.dat,
# text in the game's own character set (code page 437), is meant so.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(bin "${usr}/${CPACK_ORV_BINDIR}")
file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${bin}/orvantis" "${usr}/games/orvantis")
file(GLOB left "${bin}/*")
if(NOT left)
  file(REMOVE_RECURSE "${bin}")
endif()

set(entry "${usr}/${CPACK_ORV_DATADIR}/applications/orvantis.desktop")
file(READ "${entry}" text)
string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=${CPACK_PACKAGING_INSTALL_PREFIX}/games/orvantis" text "${text}")
file(WRITE "${entry}" "${text}")

set(overrides "${usr}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
string(REGEX REPLACE "^/" "" data "${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_ORV_GAME_DATADIR}")
file(WRITE "${overrides}/orvantis"
  "# Text of the game's own, in its character set (code page 437), as the game reads it.\n"
  "orvantis: national-encoding [${data}/fwrem.dat]\n")
