# The installed tree holds headers only in the project's own directory, and none of the
# private ones.
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE headers RELATIVE ${PREFIX}/${INCLUDEDIR} ${PREFIX}/${INCLUDEDIR}/*)
if(NOT "wave/Wave.h" IN_LIST headers)
  message(FATAL_ERROR "wave/Wave.h is not installed: ${headers}")
endif()
foreach(h IN LISTS headers)
  if(NOT h MATCHES "^wave/")
    message(FATAL_ERROR "${h} is installed outside the project's include directory")
  endif()
endforeach()
foreach(private wave/vcl/CheckedMath.h wave/WaveMessages.h wave/winmm/sound_image.h
        wave/winmm/sound_player.h wave/winmm/alsa_output.h)
  if(private IN_LIST headers)
    message(FATAL_ERROR "the private header ${private} is installed")
  endif()
endforeach()
