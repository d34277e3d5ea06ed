# Puts one shipped data file into the game's folder, written beside its
# place and renamed there, so that the game never finds half a file.
#
#   cmake -DSHIPPED=data/NAME -DGAME=game/NAME [-DRECORD=FILE] -P install_game_file.cmake
#
# With RECORD the file is one that the game rewrites (the hall of fame).
# Once a game has changed it, it is the player's and stays as it is: it is
# put in place only while it is missing, the shipped file already, or the
# copy that the build put there last (which RECORD keeps).

function(hash_of path out)
  set(hash "")
  if(EXISTS "${path}")
    file(SHA256 "${path}" hash)
  endif()
  set(${out} "${hash}" PARENT_SCOPE)
endfunction()

function(put from to)
  string(RANDOM LENGTH 12 suffix)
  set(temporary "${to}.new-${suffix}")
  file(COPY_FILE "${from}" "${temporary}")
  file(RENAME "${temporary}" "${to}")
endfunction()

if(RECORD AND EXISTS "${GAME}")
  hash_of("${GAME}" placed)
  hash_of("${RECORD}" recorded)
  hash_of("${SHIPPED}" shipped)
  if(NOT placed STREQUAL recorded AND NOT placed STREQUAL shipped)
    message(STATUS "Keeping ${GAME}: a game has rewritten it")
    return()
  endif()
endif()
put("${SHIPPED}" "${GAME}")
if(RECORD)
  put("${SHIPPED}" "${RECORD}")
endif()
