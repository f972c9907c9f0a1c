# Install rules and the exported package: find_package(Wave) gives Wave::Wave.
include(CMakePackageConfigHelpers)

set(WAVE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Wave)

install(TARGETS vcl30 winmm Wave EXPORT WaveTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS wavetool formdesigner RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The design package is loaded by path, never linked: it is not exported.
install(TARGETS mirlock LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/vcl/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vcl
  FILES_MATCHING PATTERN "*.h")
# The player's own pieces (sound_image.h, alsa_output.h, ...) stay private.
install(FILES ${PROJECT_SOURCE_DIR}/platform/winmm/MMSystem.h ${PROJECT_SOURCE_DIR}/platform/winmm/PlaySound.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/winmm)
install(FILES ${PROJECT_SOURCE_DIR}/Wave/Wave.h ${PROJECT_SOURCE_DIR}/Wave/WaveEditor.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT WaveTargets NAMESPACE Wave:: DESTINATION ${WAVE_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/WaveConfig.cmake.in
  ${PROJECT_BINARY_DIR}/WaveConfig.cmake INSTALL_DESTINATION ${WAVE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/WaveConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/WaveConfig.cmake ${PROJECT_BINARY_DIR}/WaveConfigVersion.cmake
  DESTINATION ${WAVE_CMAKE_DIR})
