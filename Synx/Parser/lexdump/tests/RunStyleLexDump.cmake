# Runs lexdump over a small sheet of each style-sheet language and compares the
# regions it prints with the expected ones.

foreach(lang css less scss)
  execute_process(COMMAND ${LEXDUMP} --lang ${lang} ${FIXTURES}/style.${lang}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  file(READ ${FIXTURES}/style.${lang}.expected expected)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
    message(FATAL_ERROR "lexdump --lang ${lang} (exit ${rc}) printed:\n${out}\n${err}\nexpected:\n${expected}")
  endif()
endforeach()
