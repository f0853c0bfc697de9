# cmake --install: the game behind a launcher that enters its data folder, the data files,
# the song and font tools, a desktop entry with an icon drawn by the game, and manual pages.
include(GNUInstallDirs)

# The launcher reaches the game and the data relative to its own folder, worked out from
# whatever folders were configured, so a different prefix at install time still fits.
set(BOUNCETRON_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/bouncetron)
set(BOUNCETRON_INSTALL_GAME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/bouncetron)
file(RELATIVE_PATH BOUNCETRON_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_DATADIR}/bouncetron)
file(RELATIVE_PATH BOUNCETRON_GAME_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_LIBEXECDIR}/bouncetron/bouncetron)
configure_file(packaging/bouncetron-launcher.sh.in ${CMAKE_BINARY_DIR}/packaging/bouncetron @ONLY)

if(TARGET bouncetron)
  install(TARGETS bouncetron RUNTIME DESTINATION ${BOUNCETRON_INSTALL_GAME_DIR})
endif()
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/bouncetron DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(tool bouncetron-zvr bouncetron-font)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(DIRECTORY ${BOUNCETRON_DATA_DIR}/ DESTINATION ${BOUNCETRON_INSTALL_DATA_DIR}
  FILES_MATCHING PATTERN "*.dat" PATTERN "*.zvr")
install(FILES packaging/bouncetron.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
if(TARGET bouncetron_icon)
  install(DIRECTORY ${BOUNCETRON_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
endif()
install(FILES docs/man/bouncetron.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES docs/man/bouncetron-zvr.1 docs/man/bouncetron-font.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
