# What `cmake --install` puts on a desktop, and the Debian package that CPack makes of the same
# files: the executable (self-contained: the page is embedded in it), its desktop entry, its icons
# in the hicolor theme and its AppStream metainfo. Nothing built only for the tests is installed.

include(GNUInstallDirs)

if(NOT TERRACE_RELEASE_DATE MATCHES "^20[0-9][0-9]-[01][0-9]-[0-3][0-9]$")
  message(FATAL_ERROR "TERRACE_RELEASE_DATE must be a date YYYY-MM-DD, not \"${TERRACE_RELEASE_DATE}\"")
endif()
set(TERRACE_PACKAGE_MAINTAINER "Terrace developers <dev@terrace.local>" CACHE STRING
  "Maintainer field of the Debian package")

# The desktop entry starts the executable by its full installed path, so that a per-user install
# under ~/.local works whether or not ~/.local/bin is on the PATH of the session. The prefix is
# only final when installing (`cmake --install --prefix`, CPack's /usr), so the entry is written
# then, first of all: a prefix it refuses leaves nothing installed.
install(CODE "
  set(TERRACE_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/data/com.terrace.app.desktop.in\")
  set(TERRACE_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(TERRACE_INSTALL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake\")
")

install(TARGETS terrace RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The icons at the sizes drawn by tools/draw_icons.py; the @2x one is 256 pixels square.
foreach(icon IN ITEMS "32x32:32x32.png" "128x128:128x128.png" "256x256:128x128@2x.png")
  string(REPLACE ":" ";" icon "${icon}")
  list(GET icon 0 size)
  list(GET icon 1 file)
  install(FILES "${CMAKE_SOURCE_DIR}/icons/${file}"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps" RENAME com.terrace.app.png)
endforeach()

configure_file("${CMAKE_SOURCE_DIR}/data/com.terrace.app.metainfo.xml.in"
  "${CMAKE_BINARY_DIR}/data/com.terrace.app.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/data/com.terrace.app.metainfo.xml"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# `make package`: a Debian package of the files above under /usr. Its dependencies are read from
# the executable's shared libraries by dpkg-shlibdeps (dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME terrace)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Terrace developers")
set(CPACK_PACKAGE_CONTACT "${TERRACE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2026 football World Cup schedule and scores in Beijing time")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TERRACE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Saved tokens and the AI key live in the desktop's Secret Service, and the page's texts are
# Chinese: neither is a shared library the executable links.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei")
# The summary above is the first line of the Debian description; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[Terrace (看台) follows the 2026 football World Cup in Beijing time: the schedule,
live and final scores, group tables and the knockout bracket, kickoff reminders,
a floating score window and a tray icon, an Elo-based match analysis, a private
prediction game and an optional AI assistant. It offers no betting.]])
include(CPack)
