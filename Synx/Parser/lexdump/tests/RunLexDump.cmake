# Runs lexdump as a user would: the toy lexer over a small file (a multi-byte
# character counts as one column), the list of lexers, and the two errors,
# which print nothing on standard output.

function(run_lexdump)
  execute_process(COMMAND ${LEXDUMP} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(rc "${rc}" PARENT_SCOPE)
endfunction()

run_lexdump(--lang toy ${FIXTURES}/toy.txt)
file(READ ${FIXTURES}/toy.expected expected)
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "lexdump --lang toy (exit ${rc}) printed:\n${out}\n${err}\nexpected:\n${expected}")
endif()

run_lexdump(--list)
if(NOT rc EQUAL 0 OR NOT out MATCHES "(^|\n)toy\t")
  message(FATAL_ERROR "lexdump --list (exit ${rc}) printed:\n${out}")
endif()

run_lexdump(--lang nosuch ${FIXTURES}/toy.txt)
if(rc EQUAL 0 OR NOT out STREQUAL "" OR NOT err MATCHES "no lexer \"nosuch\" \\(there are: .*toy")
  message(FATAL_ERROR "an unknown lexer (exit ${rc}): ${out}${err}")
endif()

run_lexdump(--lang toy ${FIXTURES}/missing.txt)
if(rc EQUAL 0 OR NOT out STREQUAL "" OR NOT err MATCHES "cannot read")
  message(FATAL_ERROR "a missing file (exit ${rc}): ${out}${err}")
endif()

run_lexdump(--lang toy)
if(NOT rc EQUAL 2 OR NOT err MATCHES "usage")
  message(FATAL_ERROR "no file (exit ${rc}): ${out}${err}")
endif()

run_lexdump(--lang toy ${FIXTURES})
if(rc EQUAL 0 OR NOT out STREQUAL "" OR NOT err MATCHES "cannot read")
  message(FATAL_ERROR "a folder (exit ${rc}): ${out}${err}")
endif()

# The tool needs files, threads and code pages only: it is linked to the platform core built
# without Qt, so that starting it loads no window system (Qt's libraries took most of a start).
find_program(READELF readelf)
if(READELF)
  execute_process(COMMAND ${READELF} -d ${LEXDUMP} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR dynamic MATCHES "libQt|libqmpl|libLogger")
    message(FATAL_ERROR "lexdump loads Qt or the platform library at start:\n${dynamic}")
  endif()
endif()
