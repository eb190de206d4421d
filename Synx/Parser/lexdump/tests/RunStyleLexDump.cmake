# Runs lexdump over a small file of each language in LANGS (default: the
# style-sheet languages), named STEM.<lang> (default "style"), and compares the
# regions it prints with the expected ones.

if(NOT LANGS)
  set(LANGS css less scss)
endif()
if(NOT STEM)
  set(STEM style)
endif()
foreach(lang ${LANGS})
  execute_process(COMMAND ${LEXDUMP} --lang ${lang} ${FIXTURES}/${STEM}.${lang}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  file(READ ${FIXTURES}/${STEM}.${lang}.expected expected)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
    message(FATAL_ERROR "lexdump --lang ${lang} (exit ${rc}) printed:\n${out}\n${err}\nexpected:\n${expected}")
  endif()
endforeach()
