# Runs at install time (see Install.cmake): writes the desktop entry with the executable's final
# path in its Exec line and installs it. DESTDIR is not part of that path: file(INSTALL) adds it.

# GNUInstallDirs folders are relative to the prefix unless set to absolute paths.
set(bindir "${TERRACE_INSTALL_BINDIR}")
set(applications_dir "${TERRACE_INSTALL_DATADIR}/applications")
foreach(dir IN ITEMS bindir applications_dir)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
set(executable "${bindir}/terrace")
if(NOT IS_ABSOLUTE "${executable}")
  message(FATAL_ERROR "The install prefix must be an absolute path, not \"${CMAKE_INSTALL_PREFIX}\"")
endif()
if(executable MATCHES "[\n\r\t]")
  message(FATAL_ERROR "The install prefix holds a control character: \"${CMAKE_INSTALL_PREFIX}\"")
endif()

# An Exec argument with characters the desktop-entry format reserves is quoted: inside the quotes
# '"', '`', '$' and '\' take a backslash and '%' is doubled; then the whole value, as a
# desktop-entry string, writes each backslash twice.
if(executable MATCHES "^[A-Za-z0-9_./+-]+$")
  set(TERRACE_EXEC "${executable}")
else()
  string(REPLACE "\\" "\\\\" quoted "${executable}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(TERRACE_EXEC "\"${quoted}\"")
endif()

# The entry is written beside its destination and installed from there, so that installs into
# different places (a package build and a per-user install side by side) never share a file.
set(staging_dir "$ENV{DESTDIR}${applications_dir}")
set(staged "${staging_dir}/.com.terrace.app.desktop.new")
file(MAKE_DIRECTORY "${staging_dir}")
configure_file("${TERRACE_DESKTOP_TEMPLATE}" "${staged}" @ONLY)
file(INSTALL "${staged}" DESTINATION "${applications_dir}" RENAME com.terrace.app.desktop)
file(REMOVE "${staged}")
