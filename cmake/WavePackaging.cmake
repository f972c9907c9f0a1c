# Debian packages through CPack, one per install component (scripts/package.sh):
#   libwave2            Runtime            the shared libraries
#   libwave-dev         Development        run-time headers, CMake package, wave.pc, .so links
#   libwave-design-dev  DesignDevelopment  the design-time headers
#   wave-tools          Tools              wavetool, formdesigner, the design package, man pages
#   wave-designer       Window             formdesigner-gui, its menu entry and icon: the one
#                                          package that pulls in Qt
set(WAVE_PACKAGE_CONTACT "The Wave authors <wave@example.org>" CACHE STRING
  "Maintainer of the Debian packages: Name <address>")
option(WAVE_DEBIAN_DOCS "Install each Debian package's copyright and changelog, and check the symbols file (for packaging)" OFF)
option(WAVE_DEBIAN_SYMBOLS_REFRESH "Rewrite cmake/deb/libwave<soversion>.symbols from the built libraries" OFF)

set(wave_deb_runtime libwave${WAVE_SOVERSION})
set(wave_deb_packages
  Runtime ${wave_deb_runtime}
  Development libwave-dev
  DesignDevelopment libwave-design-dev
  Tools wave-tools)
if(WAVE_BUILD_WINDOW_ENABLED)
  list(APPEND wave_deb_packages Window wave-designer)
endif()

if(WAVE_DEBIAN_DOCS)
  # Debian wants a copyright file and a compressed changelog in every package. The
  # copyright file is LICENSE in the machine-readable format: its copyright line, then
  # its text indented, blank lines as ".".
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
  if(NOT license_text MATCHES "Copyright \\(c\\) ([^\n]*)\n\n(.*[^\n])\n*$")
    message(FATAL_ERROR "LICENSE has no copyright line followed by the licence text")
  endif()
  set(copyright_holder ${CMAKE_MATCH_1})
  string(REPLACE "\n\n" "\n.\n" license_body "${CMAKE_MATCH_2}")
  string(REPLACE "\n" "\n " license_body " ${license_body}")
  file(WRITE ${PROJECT_BINARY_DIR}/deb/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${PROJECT_NAME}\n\n"
    "Files: *\nCopyright: ${copyright_holder}\nLicense: ${WAVE_LICENSE}\n${license_body}\n")
  # The changelog of the sources is the packages' own: its newest entry must be this
  # version's, so that a release never ships last release's notes.
  file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG changelog_head LIMIT_COUNT 1)
  if(NOT changelog_head MATCHES "^wave \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "CHANGELOG starts with '${changelog_head}': add an entry for ${PROJECT_VERSION} on top")
  endif()
  find_program(WAVE_GZIP gzip REQUIRED)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/deb/changelog.gz
    COMMAND ${WAVE_GZIP} -9nc ${PROJECT_SOURCE_DIR}/CHANGELOG > changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/deb VERBATIM)
  add_custom_target(deb_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/deb/changelog.gz)
  # The runtime package's symbols file, made from the built libraries and checked against
  # the one kept here (scripts/debian_symbols.sh says what fails and what to run).
  if(WAVE_DEBIAN_SYMBOLS_REFRESH)
    set(symbols_mode refresh)
  else()
    set(symbols_mode check)
  endif()
  set(WAVE_DEB_SYMBOLS ${PROJECT_SOURCE_DIR}/cmake/deb/${wave_deb_runtime}.symbols)
  set(symbols_kept FALSE)
  if(EXISTS ${WAVE_DEB_SYMBOLS})
    set(symbols_kept TRUE)
  endif()
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/deb/symbols
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/debian_symbols.sh ${symbols_mode} ${WAVE_DEB_SYMBOLS}
      ${PROJECT_BINARY_DIR}/deb/symbols ${wave_deb_runtime} ${PROJECT_VERSION}
      $<TARGET_FILE:Wave> $<TARGET_FILE:vcl30> $<TARGET_FILE:winmm>
    DEPENDS Wave vcl30 winmm ${PROJECT_SOURCE_DIR}/scripts/debian_symbols.sh $<$<BOOL:${symbols_kept}>:${WAVE_DEB_SYMBOLS}>
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
  add_custom_target(deb_symbols ALL DEPENDS ${PROJECT_BINARY_DIR}/deb/symbols)
  while(wave_deb_packages)
    list(POP_FRONT wave_deb_packages component package)
    install(FILES ${PROJECT_BINARY_DIR}/deb/copyright ${PROJECT_BINARY_DIR}/deb/changelog.gz
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  endwhile()
  # The development package carries the README, compressed as Debian does with its long
  # documents, and the API reference.
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/deb/README.md.gz
    COMMAND ${WAVE_GZIP} -9nc ${PROJECT_SOURCE_DIR}/README.md > README.md.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/README.md WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/deb VERBATIM)
  add_custom_target(deb_readme ALL DEPENDS ${PROJECT_BINARY_DIR}/deb/README.md.gz)
  set(wave_dev_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/libwave-dev)
  install(FILES ${PROJECT_BINARY_DIR}/deb/README.md.gz DESTINATION ${wave_dev_docdir} COMPONENT Development)
else()
  set(wave_dev_docdir ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Runtime)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Development)
endif()
if(WAVE_BUILD_API_DOCS_ENABLED)
  install(DIRECTORY ${WAVE_DOXYGEN_OUTPUT}/html DESTINATION ${wave_dev_docdir} COMPONENT Development)
  if(WAVE_DEBIAN_DOCS)
    # Registered with doc-base, so that documentation browsers list it.
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/deb/libwave-dev.doc-base DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc-base
      RENAME libwave-dev COMPONENT Development)
  endif()
endif()

set(CPACK_PACKAGE_NAME wave)
set(CPACK_PACKAGE_VENDOR "The Wave authors")
set(CPACK_PACKAGE_CONTACT ${WAVE_PACKAGE_CONTACT})
# Empty, not the project's description: CPack would put it before each package's own
# synopsis, and every package would share one.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development DesignDevelopment Tools)
if(WAVE_BUILD_WINDOW_ENABLED)
  list(APPEND CPACK_COMPONENTS_ALL Window)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The tools link the runtime being packaged beside them, which no installed package
# describes yet; their dependency on it comes from the component dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${wave_deb_runtime})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The player opens these at run time, where dpkg-shlibdeps cannot see them; each version
# is the oldest that has every function the player binds. Sound needs libasound; the
# codec libraries only the encodings they decode, so the rest plays without them.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libasound2 (>= 1.1.2)")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "libgsm1 (>= 1.0.18), libmpg123-0 (>= 1.28.0)")
# The loader's cache is refreshed by trigger alone (cmake/deb/finish_packages.cmake takes
# out the ldconfig calls CPack writes).
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/deb/triggers)
if(WAVE_DEBIAN_DOCS)
  list(APPEND CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/deb/symbols)
endif()
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "TWave sound component - shared libraries
TWave holds one complete WAV file in memory, publishes its format, stores
it inside the form file of the form that owns it, and plays it from
memory. This package holds the component's library and its platform
runtime (vcl30, winmm).")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libwave-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "TWave sound component - development files
The headers an application includes (under /usr/include/wave), the CMake
package (find_package(Wave), target Wave::Wave) and the pkg-config file
wave.pc.")

set(CPACK_DEBIAN_DESIGNDEVELOPMENT_PACKAGE_NAME libwave-design-dev)
set(CPACK_DEBIAN_DESIGNDEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DESIGNDEVELOPMENT_PACKAGE_ARCHITECTURE all)
set(CPACK_COMPONENT_DESIGNDEVELOPMENT_DEPENDS Development)
set(CPACK_COMPONENT_DESIGNDEVELOPMENT_DESCRIPTION "TWave sound component - design-time development files
The headers for writing design packages and designer hosts: the designer
interfaces, the component palette, the open dialog and TWave's property editor.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME wave-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION sound)
set(CPACK_COMPONENT_TOOLS_DEPENDS Runtime)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "TWave sound component - command-line tools
wavetool inspects, embeds, extracts, converts and plays the sounds of WAV and
form files; formdesigner designs forms at a terminal with the design package
mirlock, which it loads from its own installation.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME wave-designer)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION devel)
# The window loads the design package that wave-tools installs.
set(CPACK_COMPONENT_WINDOW_DEPENDS Runtime Tools)
set(CPACK_COMPONENT_WINDOW_DESCRIPTION "TWave sound component - the form designer in a window
formdesigner-gui designs forms in a desktop window: a component palette, a
design surface, an object inspector, the desktop's file dialog, drag and drop
of WAV files, audition and undo. It loads the design package mirlock from
wave-tools.")

# What CPack has no variable for is written into the built packages.
set(CPACK_WAVE_MULTIARCH_SAME ${wave_deb_runtime} libwave-dev)
set(CPACK_WAVE_LDCONFIG_BY_TRIGGER ${wave_deb_runtime})
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb/finish_packages.cmake)

include(CPack)
