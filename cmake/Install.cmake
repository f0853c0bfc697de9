# cmake --install: the game behind a launcher that enters its data folder, the data files,
# the song and font tools, a desktop entry and software-centre metadata with icons drawn by
# the game, and manual pages.
include(GNUInstallDirs)

# Where each part goes, each on its own: a folder under the prefix, or an absolute one. The
# defaults give every prefix the same tree; a distribution names its own (debian/rules).
set(BOUNCETRON_INSTALL_LAUNCHER_DIR ${CMAKE_INSTALL_BINDIR} CACHE STRING
  "Folder of the bouncetron launcher")
set(BOUNCETRON_INSTALL_GAME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/bouncetron CACHE STRING
  "Folder of the game program the launcher starts")
set(BOUNCETRON_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/bouncetron CACHE STRING
  "Folder of the game's data files")
set(BOUNCETRON_INSTALL_TOOL_DIR ${CMAKE_INSTALL_BINDIR} CACHE STRING
  "Folder of the song and font tools")

# The software-centre id, the web address's host read backwards unless given.
string(REGEX REPLACE "^[A-Za-z]+://([^/:]+).*$" "\\1" web_host "${BOUNCETRON_WEB_ADDRESS}")
string(REPLACE "." ";" web_host_parts "${web_host}")
list(REVERSE web_host_parts)
list(JOIN web_host_parts "." default_app_id)
set(BOUNCETRON_APP_ID ${default_app_id} CACHE STRING
  "Reverse-DNS id of the desktop entry and the AppStream metainfo")

function(bouncetron_full_install_path result folder)
  if(IS_ABSOLUTE "${folder}")
    set(${result} "${folder}" PARENT_SCOPE)
  else()
    set(${result} "${CMAKE_INSTALL_PREFIX}/${folder}" PARENT_SCOPE)
  endif()
endfunction()

# The launcher reaches the game and the data relative to its own folder, worked out from
# whatever folders were configured, so a different prefix at install time still fits.
bouncetron_full_install_path(launcher_full ${BOUNCETRON_INSTALL_LAUNCHER_DIR})
bouncetron_full_install_path(game_full ${BOUNCETRON_INSTALL_GAME_DIR})
bouncetron_full_install_path(data_full ${BOUNCETRON_INSTALL_DATA_DIR})
file(RELATIVE_PATH BOUNCETRON_DATA_FROM_BIN ${launcher_full} ${data_full})
file(RELATIVE_PATH BOUNCETRON_GAME_FROM_BIN ${launcher_full} ${game_full}/bouncetron)
configure_file(packaging/bouncetron-launcher.sh.in ${CMAKE_BINARY_DIR}/packaging/bouncetron @ONLY)

install(TARGETS bouncetron RUNTIME DESTINATION ${BOUNCETRON_INSTALL_GAME_DIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/bouncetron
  DESTINATION ${BOUNCETRON_INSTALL_LAUNCHER_DIR})
install(TARGETS bouncetron-zvr bouncetron-font RUNTIME DESTINATION ${BOUNCETRON_INSTALL_TOOL_DIR})
install(DIRECTORY ${BOUNCETRON_DATA_DIR}/ DESTINATION ${BOUNCETRON_INSTALL_DATA_DIR}
  FILES_MATCHING PATTERN "*.dat" PATTERN "*.zvr")

# The desktop entry starts the launcher by its absolute path, which is known only once the
# prefix is (cmake --install --prefix may give another than the configured one).
set(desktop_entry ${CMAKE_BINARY_DIR}/packaging/${BOUNCETRON_APP_ID}.desktop)
install(CODE "
  set(launcher_dir [[${BOUNCETRON_INSTALL_LAUNCHER_DIR}]])
  if(NOT IS_ABSOLUTE \"\${launcher_dir}\")
    set(launcher_dir \"\${CMAKE_INSTALL_PREFIX}/\${launcher_dir}\")
  endif()
  cmake_path(SET BOUNCETRON_LAUNCHER NORMALIZE \"\${launcher_dir}/bouncetron\")
  configure_file([[${CMAKE_SOURCE_DIR}/packaging/bouncetron.desktop.in]] [[${desktop_entry}]]
    @ONLY)
")
install(FILES ${desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(BOUNCETRON_METAINFO ${CMAKE_BINARY_DIR}/packaging/${BOUNCETRON_APP_ID}.metainfo.xml)
configure_file(packaging/bouncetron.metainfo.xml.in ${BOUNCETRON_METAINFO} @ONLY)
install(FILES ${BOUNCETRON_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${BOUNCETRON_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

install(FILES docs/man/bouncetron.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES docs/man/bouncetron-zvr.1 docs/man/bouncetron-font.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
