# The application's version is written in one place: the VERSION of project() in the top
# CMakeLists.txt. Everything else takes it from there: the core through the header written here,
# the page through its build (cmake/EmbedPage.cmake), the metainfo and the Debian package through
# cmake/Install.cmake, and the release step (scripts/release) through the build's cache.

set(TERRACE_PROJECT_LINE "^project\\(terrace VERSION ([0-9]+\\.[0-9]+\\.[0-9]+)[ )]")

# The version of the project() line of the top CMakeLists.txt, for builds of their own (the fuzz
# targets) that compile the core's sources without being that project.
function(terrace_read_project_version source_dir out)
  file(STRINGS "${source_dir}/CMakeLists.txt" lines REGEX "${TERRACE_PROJECT_LINE}")
  if(NOT lines MATCHES "${TERRACE_PROJECT_LINE}")
    message(FATAL_ERROR "${source_dir}/CMakeLists.txt has no line `project(terrace VERSION MAJOR.MINOR.PATCH ...)`")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source_dir}/CMakeLists.txt")
endfunction()

# Writes the header "base/app_version.h" with `version` into the build tree and puts it on the
# include path of `target`. The updater compares versions as semantic versions, so anything but
# MAJOR.MINOR.PATCH (CMake would also take a fourth number) is refused here.
function(terrace_app_version_header target version)
  if(NOT version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "The project version must be MAJOR.MINOR.PATCH, not \"${version}\"")
  endif()
  set(include_dir "${CMAKE_BINARY_DIR}/generated/include")
  file(CONFIGURE OUTPUT "${include_dir}/base/app_version.h" CONTENT [[
#pragma once
// Written by the build from the project version in CMakeLists.txt.

namespace terrace {

inline constexpr const char* kAppVersion = "@version@";

} // namespace terrace
]] @ONLY)
  target_include_directories(${target} PUBLIC "${include_dir}")
endfunction()
