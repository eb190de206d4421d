# Runs lexdump --semantic and --brackets over the XML fixture (markup.xml) and compares the
# trees it prints with the expected ones.
foreach(mode semantic brackets)
  execute_process(COMMAND ${LEXDUMP} --${mode} XML ${FIXTURES}/markup.xml
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  file(READ ${FIXTURES}/markup.xml.${mode} expected)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
    message(FATAL_ERROR "lexdump --${mode} XML (exit ${rc}) printed:\n${out}\n${err}\nexpected:\n${expected}")
  endif()
endforeach()
