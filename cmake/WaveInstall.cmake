# Install rules and the exported package: find_package(Wave) gives Wave::Wave, and
# pkg-config gives wave. Each file belongs to the component of the Debian package
# that carries it (Runtime, Development, DesignDevelopment, Tools).
include(CMakePackageConfigHelpers)

set(WAVE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Wave)
set(WAVE_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS vcl30 winmm Wave EXPORT WaveTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development)
install(TARGETS wavetool formdesigner RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
# Shell completion for wavetool, where bash-completion and zsh look for it.
install(FILES ${PROJECT_SOURCE_DIR}/completion/wavetool.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME wavetool COMPONENT Tools)
install(FILES ${PROJECT_SOURCE_DIR}/completion/_wavetool DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT Tools)
# The design package is loaded by path, never linked: it is not exported.
install(TARGETS mirlock LIBRARY DESTINATION ${WAVE_INSTALL_PACKAGEDIR} COMPONENT Tools)
if(CMAKE_INSTALL_RPATH)
  file(RELATIVE_PATH _wave_packages_to_lib ${CMAKE_INSTALL_PREFIX}/${WAVE_INSTALL_PACKAGEDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  string(REGEX REPLACE "/$" "" _wave_packages_to_lib "${_wave_packages_to_lib}")
  set_target_properties(mirlock PROPERTIES INSTALL_RPATH "$ORIGIN/${_wave_packages_to_lib}")
endif()

# Only what applications include. The player's own pieces (sound_image.h, alsa_output.h,
# ...) and the runtime's internal helpers stay private.
set(wave_runtime_headers
  vcl/ClassRegistry.h vcl/Component.h vcl/Dialogs.h vcl/Exceptions.h vcl/Filer.h vcl/FormFiles.h
  vcl/FormLimits.h vcl/FormText.h vcl/Forms.h vcl/Memory.h vcl/Reader.h vcl/SaveFile.h vcl/Sets.h vcl/Streams.h
  vcl/SysUtils.h vcl/TypInfo.h vcl/Writer.h
  winmm/MMSystem.h winmm/PlaySound.h)
# What only designers and design packages include.
set(wave_design_headers vcl/ComponentEditors.h vcl/ComponentNames.h vcl/DesignIntf.h vcl/OpenDialog.h vcl/Package.h
  vcl/Palette.h)

# The packages always carry the API reference.
if(WAVE_DEBIAN_DOCS)
  set(WAVE_BUILD_API_DOCS ON CACHE STRING "Build the API reference: ON, OFF or AUTO" FORCE)
endif()
wave_optional_part(WAVE_BUILD_API_DOCS Doxygen "the API reference")
if(WAVE_BUILD_API_DOCS_ENABLED)
  include(cmake/WaveDocumentation.cmake)
endif()

function(wave_install_headers component dir)
  foreach(header IN LISTS ARGN)
    get_filename_component(subdir ${header} DIRECTORY)
    install(FILES ${dir}/${header} DESTINATION ${WAVE_INSTALL_INCLUDEDIR}/${subdir} COMPONENT ${component})
  endforeach()
endfunction()
wave_install_headers(Development ${PROJECT_SOURCE_DIR}/platform WaveExport.h ${wave_runtime_headers})
wave_install_headers(Development ${PROJECT_SOURCE_DIR}/Wave Wave.h)
wave_install_headers(DesignDevelopment ${PROJECT_SOURCE_DIR}/platform ${wave_design_headers})
wave_install_headers(DesignDevelopment ${PROJECT_SOURCE_DIR}/Wave WaveEditor.h)

install(EXPORT WaveTargets NAMESPACE Wave:: DESTINATION ${WAVE_CMAKE_DIR} COMPONENT Development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/WaveConfig.cmake.in
  ${PROJECT_BINARY_DIR}/WaveConfig.cmake INSTALL_DESTINATION ${WAVE_CMAKE_DIR})
# In a 0.x series the minor version is the one that breaks: 0.2 takes 0.2.x, never 0.3.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(wave_version_compatibility SameMinorVersion)
else()
  set(wave_version_compatibility SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/WaveConfigVersion.cmake
  COMPATIBILITY ${wave_version_compatibility})
install(FILES ${PROJECT_BINARY_DIR}/WaveConfig.cmake ${PROJECT_BINARY_DIR}/WaveConfigVersion.cmake
  DESTINATION ${WAVE_CMAKE_DIR} COMPONENT Development)

# wave.pc names its prefix outright, as the system's own do, so that the flags are plain
# paths. It is written when installing, so that `cmake --install --prefix` moves it too:
# the prefix passes through configure time as itself and is filled in by the install.
set(WAVE_PC_PREFIX @WAVE_PC_PREFIX@)
configure_file(${PROJECT_SOURCE_DIR}/cmake/wave.pc.in ${PROJECT_BINARY_DIR}/wave.pc.in @ONLY)
install(CODE "cmake_path(SET WAVE_PC_PREFIX NORMALIZE \"\${CMAKE_INSTALL_PREFIX}\")
  string(REGEX REPLACE \"(.)/$\" \"\\\\1\" WAVE_PC_PREFIX \"\${WAVE_PC_PREFIX}\")
  configure_file(\"${PROJECT_BINARY_DIR}/wave.pc.in\" \"${PROJECT_BINARY_DIR}/wave.pc\" @ONLY)"
  COMPONENT Development)
install(FILES ${PROJECT_BINARY_DIR}/wave.pc DESTINATION ${WAVE_PKGCONFIG_DIR} COMPONENT Development)
include(cmake/WavePackaging.cmake)
