# What `cmake --build build --target package` puts into the Debian package: the programs,
# the shipped pictures and tones, the desktop entry with its icons, the FTDI udev rule
# and the collector service.
include(GNUInstallDirs)

set(VTH_SHARE_STAGE ${CMAKE_BINARY_DIR}/share)
set(VTH_DATA_DIR ${VTH_SHARE_STAGE}/vorn-th-recorder)
set(VTH_ICON_DIR ${VTH_SHARE_STAGE}/icons)
# Drawn by our own tool at build time; the tree carries no image or sound files.
add_custom_command(
  OUTPUT ${VTH_DATA_DIR}/WhiteBitmap.bmp ${VTH_ICON_DIR}/hicolor/scalable/apps/vorn-th-recorder.svg
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:vorn-demo-assets> ${VTH_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:vorn-demo-assets> --icons ${VTH_ICON_DIR}
  DEPENDS vorn-demo-assets
  COMMENT "Drawing the shipped pictures, tones and icons")
set(VTH_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${VTH_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${VTH_CHANGELOG_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
set(VTH_PROGRAMS vorn-th-recorder vorn-th-dbinit vorn-node-sim vorn-th-ini-set)
foreach(tool vorn-th-export vorn-modem-sim)
  if(TARGET ${tool})
    list(APPEND VTH_PROGRAMS ${tool})
  endif()
endforeach()
# A manual page for each program, made from its own --help and --version.
find_program(VTH_HELP2MAN help2man)
set(VTH_SUMMARY_vorn-th-recorder "record temperature and humidity from RS-485 nodes")
set(VTH_SUMMARY_vorn-th-dbinit "create the recorder's main database")
set(VTH_SUMMARY_vorn-node-sim "simulate a temperature and humidity node on a serial line")
set(VTH_SUMMARY_vorn-th-ini-set "set one key of the recorder's GBK settings file")
set(VTH_SUMMARY_vorn-th-export "export recorded data or alarms as text, spreadsheet or PDF")
set(VTH_SUMMARY_vorn-modem-sim "simulate a GSM modem that sends text messages")
set(VTH_MAN_PAGES)
if(VTH_HELP2MAN)
  foreach(program ${VTH_PROGRAMS})
    set(page ${CMAKE_BINARY_DIR}/packaging/man/${program}.1.gz)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/man
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
              ${VTH_HELP2MAN} --no-info --no-discard-stderr --section=1
              "--name=${VTH_SUMMARY_${program}}" --output=${CMAKE_BINARY_DIR}/packaging/man/${program}.1
              $<TARGET_FILE:${program}>
      COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/packaging/man/${program}.1
      DEPENDS ${program}
      VERBATIM)
    list(APPEND VTH_MAN_PAGES ${page})
  endforeach()
  install(FILES ${VTH_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
add_custom_target(vth_shipped_files ALL
  DEPENDS ${VTH_DATA_DIR}/WhiteBitmap.bmp
          ${VTH_ICON_DIR}/hicolor/scalable/apps/vorn-th-recorder.svg ${VTH_CHANGELOG_GZ}
          ${VTH_MAN_PAGES})
install(TARGETS ${VTH_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${VTH_DATA_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR})
install(DIRECTORY ${VTH_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR})
install(FILES packaging/vorn-th-recorder.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/copyright ${VTH_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vorn-th-recorder)
# Debian 12 keeps units and rules under /lib.
install(FILES packaging/vorn-th-collector.service DESTINATION /lib/systemd/system)
install(FILES packaging/60-vorn-th-ftdi.rules DESTINATION /lib/udev/rules.d)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorn-th-recorder)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Vorn TH Recorder developers <dev@vorn-th.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "temperature and humidity recorder for RS-485 nodes")
set(CPACK_PACKAGE_DESCRIPTION
  "Shows the live temperature and humidity of the measurement nodes on an\n"
  "RS-485 bus with alarm colours, reads and writes the nodes' settings,\n"
  "collects the history stored in the nodes into a main and a backup\n"
  "database, and lets operators query, correct, export, print and plot the\n"
  "records under three user levels. Includes a collector service for\n"
  "machines without a screen and a node simulator.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vorn-th.org/recorder")
# Libraries: found by dpkg-shlibdeps. Below: what no binary links but the program needs
# (the system user, Qt's window plugins, its Chinese standard texts, a Chinese font).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "adduser, qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-microhei | fonts-arphic-uming")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_SOURCE_DIR}/packaging/postinst
  ${CMAKE_SOURCE_DIR}/packaging/prerm
  ${CMAKE_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_WARN_ON_ABSOLUTE_INSTALL_DESTINATION OFF)
include(CPack)
