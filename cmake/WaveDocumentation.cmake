# The API reference: HTML made by Doxygen from the headers libwave-dev installs, with the
# headers' own comments. A Doxygen warning fails our builds and the packages' (not a
# user's plain build).
if(WAVE_WERROR OR WAVE_DEBIAN_DOCS)
  set(WAVE_DOXYGEN_WARN_AS_ERROR FAIL_ON_WARNINGS)
else()
  set(WAVE_DOXYGEN_WARN_AS_ERROR NO)
endif()
set(WAVE_DOXYGEN_OUTPUT ${PROJECT_BINARY_DIR}/api)
set(wave_doxygen_headers ${PROJECT_SOURCE_DIR}/platform/WaveExport.h ${PROJECT_SOURCE_DIR}/Wave/Wave.h)
foreach(header IN LISTS wave_runtime_headers)
  list(APPEND wave_doxygen_headers ${PROJECT_SOURCE_DIR}/platform/${header})
endforeach()
list(JOIN wave_doxygen_headers " " WAVE_DOXYGEN_INPUT)
string(APPEND WAVE_DOXYGEN_INPUT " ${PROJECT_SOURCE_DIR}/doc/api/mainpage.md")
set(WAVE_DOXYGEN_STRIP "${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/Wave")
set(WAVE_DOXYGEN_FILTER ${PROJECT_SOURCE_DIR}/doc/api/comments_filter.awk)
configure_file(${PROJECT_SOURCE_DIR}/doc/api/Doxyfile.in ${WAVE_DOXYGEN_OUTPUT}/Doxyfile @ONLY)
add_custom_command(OUTPUT ${WAVE_DOXYGEN_OUTPUT}/html/index.html
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${WAVE_DOXYGEN_OUTPUT}/html
  COMMAND Doxygen::doxygen ${WAVE_DOXYGEN_OUTPUT}/Doxyfile
  DEPENDS ${wave_doxygen_headers} ${PROJECT_SOURCE_DIR}/doc/api/mainpage.md ${WAVE_DOXYGEN_FILTER}
    ${WAVE_DOXYGEN_OUTPUT}/Doxyfile
  COMMENT "API reference (Doxygen)" VERBATIM)
add_custom_target(api_documentation ALL DEPENDS ${WAVE_DOXYGEN_OUTPUT}/html/index.html)
