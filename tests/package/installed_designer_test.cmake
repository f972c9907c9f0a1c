# The installed designer loads the installed design package by itself, from wherever it
# is started; a copy of the whole installation elsewhere, and a link to the designer, do
# too; an explicit --package loads that package alone. The window designer finds it as well.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/private_state.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/elsewhere)
use_private_state(${WORK_DIR}/state)
file(COPY ${PREFIX}/ DESTINATION ${WORK_DIR}/moved)
file(CREATE_LINK ${WORK_DIR}/moved/bin/formdesigner ${WORK_DIR}/formdesigner-link SYMBOLIC)
file(WRITE ${WORK_DIR}/script "palette\nquit\n")

function(expect_palette what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR}/elsewhere INPUT_FILE ${WORK_DIR}/script
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(rc OR NOT out MATCHES "Marrowlake: TWave")
    message(FATAL_ERROR "${what}: exit ${rc}\n${out}\n${err}")
  endif()
endfunction()

expect_palette("installed designer" ${PREFIX}/bin/formdesigner)
expect_palette("moved installation" ${WORK_DIR}/moved/bin/formdesigner)
expect_palette("linked designer" ${WORK_DIR}/formdesigner-link)
expect_palette("explicit --package" ${PREFIX}/bin/formdesigner --package ${PREFIX}/${PACKAGEDIR}/libmirlock.so)

# The window designer, where it is installed, finds the package the same way.
if(EXISTS ${PREFIX}/bin/formdesigner-gui)
  file(MAKE_DIRECTORY ${WORK_DIR}/home)
  foreach(gui ${PREFIX}/bin/formdesigner-gui ${WORK_DIR}/moved/bin/formdesigner-gui)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen HOME=${WORK_DIR}/home
                            XDG_STATE_HOME=${WORK_DIR}/home/state XDG_CONFIG_HOME=${WORK_DIR}/home/config
                            ${gui} --exit-when-shown
      WORKING_DIRECTORY ${WORK_DIR}/elsewhere OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(rc OR err MATCHES "no design packages")
      message(FATAL_ERROR "${gui}: exit ${rc}\n${out}\n${err}")
    endif()
  endforeach()
endif()
