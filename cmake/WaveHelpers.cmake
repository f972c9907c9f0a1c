# Build helpers: our warning set, sanitizers, and one-line test/bench/fuzz targets.

add_library(wave_internal_flags INTERFACE)
target_compile_features(wave_internal_flags INTERFACE cxx_std_20)
target_compile_options(wave_internal_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wnon-virtual-dtor
  $<$<BOOL:${WAVE_WERROR}>:-Werror>)

if(WAVE_SANITIZE)
  # Applied to everything, tests and the libraries alike, so reports cross library boundaries.
  list(JOIN WAVE_SANITIZE "," _wave_san)
  add_compile_options(-fsanitize=${_wave_san} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_wave_san})
endif()

# wave_optional_part(VAR PACKAGE WHAT [find_package arguments...]): sets VAR_ENABLED from
# VAR (ON, OFF or AUTO). AUTO builds the part when PACKAGE is found and says why it is
# skipped when not; ON requires it.
function(wave_optional_part var package what)
  string(TOUPPER "${${var}}" mode)
  if(mode STREQUAL "AUTO")
    find_package(${package} ${ARGN} QUIET)
    if(NOT ${package}_FOUND)
      message(STATUS "Skipping ${what}: ${package} not found (install it, or set ${var}=ON to require it)")
    endif()
    set(${var}_ENABLED ${${package}_FOUND} PARENT_SCOPE)
  elseif(${var})
    find_package(${package} ${ARGN} REQUIRED)
    set(${var}_ENABLED ON PARENT_SCOPE)
  else()
    set(${var}_ENABLED OFF PARENT_SCOPE)
  endif()
endfunction()

# Own targets take the warnings privately; consumers never inherit them.
function(wave_use_internal_flags target)
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:wave_internal_flags>)
endfunction()

# Only what WAVE_EXPORT marks leaves a shared library (see platform/WaveExport.h).
function(wave_hide_symbols target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# The shared library target exports only the symbols its version script names, and its
# calls to its own exported functions bind to them at link time: the loader then looks up
# only what comes from other libraries, which was a quarter of a short program's start.
# (Data stays interposable, so a class object keeps one address for the whole process.)
function(wave_export_only target map)
  target_link_options(${target} PRIVATE -Wl,--version-script=${map} -Wl,-Bsymbolic-functions)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

# wave_add_test(name SOURCES a.cpp... [LIBS x...] [LABELS l...]): its main gives the test
# and what it runs a private HOME and XDG directories (tests/support/test_main.cpp).
function(wave_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} wave_test_main)
  wave_use_internal_flags(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# wave_private_state(test...): for tests not made by wave_add_test, whose programs make no
# private state of their own: HOME and the XDG directories point into the build tree.
function(wave_private_state)
  foreach(test IN LISTS ARGN)
    set(env)
    set(places HOME home XDG_CONFIG_HOME config XDG_DATA_HOME data XDG_STATE_HOME state XDG_CACHE_HOME cache
               XDG_RUNTIME_DIR runtime)
    while(places)
      list(POP_FRONT places variable subdir)
      set(dir ${PROJECT_BINARY_DIR}/test-state/${test}/${subdir})
      file(MAKE_DIRECTORY ${dir})
      file(CHMOD ${dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
      list(APPEND env ${variable}=${dir})
    endwhile()
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}")
  endforeach()
endfunction()

# wave_add_bench(name SOURCES a.cpp... [LIBS x...])
function(wave_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  wave_use_internal_flags(${name})
endfunction()

# wave_add_fuzzer(name SOURCE a.cpp [LIBS x...]): libFuzzer under clang, or a replay main.
function(wave_add_fuzzer name)
  cmake_parse_arguments(F "" "SOURCE" "LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCE})
  add_dependencies(fuzzers ${name})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  wave_use_internal_flags(${name})
  if(WAVE_FUZZ_REPLAY)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  else()
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()

if(WAVE_BUILD_FUZZ AND NOT WAVE_FUZZ_REPLAY)
  # Coverage feedback has to reach into the libraries the fuzzers drive.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
