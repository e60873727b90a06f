# Builds the page in ui/ with Vite and embeds every file of ui/dist, brotli-compressed, as the
# asset table of the binary. The table is generated from the build output, never written by hand.

add_executable(embed_assets tools/embed_assets.cpp)
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLI)

set(TERRACE_UI_DIR "${CMAKE_SOURCE_DIR}/ui")
set(TERRACE_UI_DIST "${TERRACE_UI_DIR}/dist")
set(TERRACE_ASSETS_CPP "${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp")

file(GLOB_RECURSE TERRACE_UI_INPUTS CONFIGURE_DEPENDS
  "${TERRACE_UI_DIR}/src/*" "${TERRACE_UI_DIR}/public/*"
  "${TERRACE_UI_DIR}/index.html" "${TERRACE_UI_DIR}/ticker.html" "${TERRACE_UI_DIR}/scripts/*"
  "${TERRACE_UI_DIR}/package.json" "${TERRACE_UI_DIR}/package-lock.json"
  "${TERRACE_UI_DIR}/vite.config.*" "${TERRACE_UI_DIR}/tsconfig*.json")

if(TERRACE_BUILD_PAGE)
  add_custom_command(
    OUTPUT "${CMAKE_BINARY_DIR}/generated/page.stamp"
    # The page shows the version it is built with; a new version changes this command and so
    # builds the page again.
    COMMAND ${CMAKE_COMMAND} -E env TERRACE_APP_VERSION=${PROJECT_VERSION} npm run --silent build
    COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/generated/page.stamp"
    WORKING_DIRECTORY "${TERRACE_UI_DIR}"
    DEPENDS ${TERRACE_UI_INPUTS}
    COMMENT "Building the page with Vite"
    VERBATIM)
  set(page_dependency "${CMAKE_BINARY_DIR}/generated/page.stamp")
endif()

add_custom_command(
  OUTPUT "${TERRACE_ASSETS_CPP}"
  COMMAND embed_assets "${TERRACE_UI_DIST}" "${TERRACE_ASSETS_CPP}"
  DEPENDS embed_assets ${page_dependency}
  COMMENT "Embedding the page's assets"
  VERBATIM)

add_library(terrace_assets STATIC "${TERRACE_ASSETS_CPP}")
# Only the declarations of src/shell/assets.h are needed here. Linking terrace_core would place the core
# after this table on the link line, and the core's serve_asset could then not find the table.
target_include_directories(terrace_assets PUBLIC ${CMAKE_SOURCE_DIR}/src)
