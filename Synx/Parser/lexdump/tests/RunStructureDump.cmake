# Runs lexdump --semantic and --brackets over a fixture (by default the XML one, markup.xml) and
# compares the trees it prints with the expected ones (the fixture's name with ".semantic" or
# ".brackets" after it). -DLANGUAGE, -DFILE and -DMODES choose another language, fixture or modes.
if(NOT LANGUAGE)
  set(LANGUAGE XML)
endif()
if(NOT FILE)
  set(FILE markup.xml)
endif()
if(NOT MODES)
  set(MODES semantic brackets)
endif()
foreach(mode IN LISTS MODES)
  execute_process(COMMAND ${LEXDUMP} --${mode} ${LANGUAGE} ${FIXTURES}/${FILE}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  file(READ ${FIXTURES}/${FILE}.${mode} expected)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
    message(FATAL_ERROR "lexdump --${mode} ${LANGUAGE} (exit ${rc}) printed:\n${out}\n${err}\nexpected:\n${expected}")
  endif()
endforeach()
