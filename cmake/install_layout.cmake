# Where an install puts the game (GNUInstallDirs: bin/orvantis and
# share/orvantis/ under the prefix), and the data folder as the executable
# finds it: relative to its own folder, so that an install or an unpacked
# package works wherever it is moved.
include(GNUInstallDirs)
set(ORV_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/orvantis)
file(RELATIVE_PATH ORV_INSTALLED_DATA
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/orvantis)
target_compile_definitions(orvantis PRIVATE
  ORV_VERSION="${PROJECT_VERSION}" ORV_INSTALLED_DATA="${ORV_INSTALLED_DATA}")
