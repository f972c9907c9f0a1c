# scripts/debian_symbols.sh on the built libraries: the kept symbols file has nothing the
# libraries lost; a symbol they do not export fails with what to run; one the kept file
# lacks is listed and goes into the package's file.
cmake_minimum_required(VERSION 3.25)
set(script ${SOURCE_DIR}/scripts/debian_symbols.sh)
set(kept ${SOURCE_DIR}/cmake/deb/${PACKAGE}.symbols)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(check template expect_rc expect_text)
  execute_process(COMMAND bash ${script} check ${template} ${WORK_DIR}/symbols ${PACKAGE} ${VERSION} ${LIBRARIES}
    WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expect_rc OR NOT "${out}${err}" MATCHES "${expect_text}")
    message(FATAL_ERROR "check of ${template}: exit ${rc} (wanted ${expect_rc}), no '${expect_text}' in:\n${out}${err}")
  endif()
endfunction()

check(${kept} 0 "")

file(READ ${kept} symbols)
string(REGEX REPLACE "(libWave\\.so\\.[0-9]+ [^\n]*\n[^\n]*\n)" "\\1 (c++)\"Wave::TWave::Gone()@Base\" 0.1.0\n" gone "${symbols}")
file(WRITE ${WORK_DIR}/gone.symbols "${gone}")
check(${WORK_DIR}/gone.symbols 1 "Wave::TWave::Gone\\(\\).*run: bash scripts/package.sh --refresh-symbols")

string(REPLACE " (c++)\"Wave::TWave::Play()@Base\"" " (c++)\"Wave::TWave::NotPlay()@Base\"" renamed "${symbols}")
string(REGEX REPLACE "\n [^\n]*Wave::TWave::NotPlay[^\n]*" "" missing "${renamed}")
file(WRITE ${WORK_DIR}/missing.symbols "${missing}")
check(${WORK_DIR}/missing.symbols 0 "new symbols.*Wave::TWave::Play\\(\\)")
file(STRINGS ${WORK_DIR}/symbols play REGEX "_ZN4Wave5TWave4PlayEv@Base")
if(NOT play)
  message(FATAL_ERROR "the new symbol is not in the package's symbols file")
endif()
