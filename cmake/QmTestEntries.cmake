# Read by ctest (each test program part's include file, written by _qm_test_cases in
# QmBuild.cmake): the part's GoogleTest cases, listed by the program itself, become ctest tests.
#
# By default one ctest test runs a suite's cases in one process ("Suite.*", the filter it runs):
# a host test's process starts the whole program again, 85-270 ms of processor time a case, and
# run so the cases of a suite cost about what the whole program costs. Cases of one suite that
# carry different labels (a second label that names some of them) run as one test per set of
# labels, named by them ("Suite.*(label+second)", its filter naming its cases), so that ctest -L
# still selects exactly the cases a label names. QM_TEST_CASES=1 in ctest's environment makes every case a ctest test of
# its own, named "Suite.Case", as a developer wants for ctest -R of one case; QM_TEST_ALONE, a
# regular expression, does so for the cases whose "Suite.Case" it matches (tools/tsan runs single
# cases of some suites).

# QM_TEST_WHOLE=1 in ctest's environment (CI's main test run) makes each test program one ctest
# test instead, run whole as a user's run of it would be (qm_test_whole): every case once, after the
# cases before it in the same process, which also shows the state one case leaves for another. A
# program whose parts run in different environments is one test per environment. ctest -L then
# selects whole programs.

# A test's name once among all programs' tests: ctest gives set_tests_properties' properties to
# every test of the name, so a suite two programs define ("AppFaceTest.*") is named by its
# program the second time ("AppFaceTest.*@app_face_steps_tests").
function(_qm_unique_test_name var program)
  get_property(_taken GLOBAL PROPERTY "QM_TEST_NAME ${${var}}" SET)
  if(_taken)
    set(${var} "${${var}}@${program}" PARENT_SCOPE)
    set_property(GLOBAL PROPERTY "QM_TEST_NAME ${${var}}@${program}" 1)
  else()
    set_property(GLOBAL PROPERTY "QM_TEST_NAME ${${var}}" 1)
  endif()
endfunction()

# The lines of the program's listing of its cases (E_PROGRAM, E_FOLDER, E_LISTING, E_FILTER of
# the caller), a parameterised case's value and a typed suite's type left out. The listing is the
# program's own, made again when the program or the caller's include file (its filter, its
# labels) is newer. A program not built is a test that fails, and the caller returns (a macro's
# return() is its caller's).
macro(_qm_test_listing out)
  if(NOT EXISTS "${E_PROGRAM}")
    add_test("${E_NAME}_NOT_BUILT" "${E_NAME}_NOT_BUILT")
    return()
  endif()
  if(NOT EXISTS "${E_LISTING}" OR NOT "${E_LISTING}" IS_NEWER_THAN "${E_PROGRAM}" OR
     NOT "${E_LISTING}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
    set(_filter)
    if(E_FILTER)
      set(_filter "--gtest_filter=${E_FILTER}")
    endif()
    execute_process(COMMAND "${E_PROGRAM}" --gtest_list_tests ${_filter}
      WORKING_DIRECTORY "${E_FOLDER}" TIMEOUT 60 OUTPUT_VARIABLE _listing RESULT_VARIABLE _status)
    if(NOT _status EQUAL 0)
      message(FATAL_ERROR "Listing the tests of ${E_PROGRAM} failed (${_status}):\n${_listing}")
    endif()
    file(WRITE "${E_LISTING}" "${_listing}")
  else()
    file(READ "${E_LISTING}" _listing)
  endif()
  string(REGEX REPLACE " +#[^\n]*" "" _listing "${_listing}")
  string(REPLACE ";" "" _listing "${_listing}")
  string(REPLACE "\n" ";" ${out} "${_listing}")
endmacro()

# qm_test_entries(PROGRAM path NAME target FOLDER dir LISTING file [FILTER f] [LABELS l...]
#                 [SECOND "label|regex"...] [ENVIRONMENT K=V...] [MODIFICATION K=op:V...])
function(qm_test_entries)
  if("$ENV{QM_TEST_WHOLE}")
    return()
  endif()
  cmake_parse_arguments(E "" "PROGRAM;NAME;FOLDER;LISTING;FILTER" "LABELS;SECOND;ENVIRONMENT;MODIFICATION" ${ARGN})
  _qm_test_listing(_lines)
  set(_each "$ENV{QM_TEST_CASES}")
  set(_alone "$ENV{QM_TEST_ALONE}")
  set(_common WORKING_DIRECTORY "${E_FOLDER}")
  if(E_ENVIRONMENT)
    list(APPEND _common ENVIRONMENT "${E_ENVIRONMENT}")
  endif()
  if(E_MODIFICATION)
    list(APPEND _common ENVIRONMENT_MODIFICATION "${E_MODIFICATION}")
  endif()

  # The groups in the listing's order: a group is a suite's cases of one set of labels.
  set(_groups)
  set(_suite)
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^([A-Za-z0-9_/]+)\\.$")
      set(_suite "${CMAKE_MATCH_1}")
      continue()
    elseif(NOT _line MATCHES "^  ([A-Za-z0-9_/]+)$" OR NOT _suite)
      continue()
    endif()
    set(_case "${CMAKE_MATCH_1}")
    # GoogleTest runs no disabled case unless told to, in a suite's run or alone.
    if(_case MATCHES "^DISABLED_" OR _suite MATCHES "(^|/)DISABLED_")
      continue()
    endif()
    set(_name "${_suite}.${_case}")
    set(_labels ${E_LABELS})
    foreach(_rule IN LISTS E_SECOND)
      string(FIND "${_rule}" "|" _bar)
      string(SUBSTRING "${_rule}" 0 ${_bar} _label)
      math(EXPR _bar "${_bar} + 1")
      string(SUBSTRING "${_rule}" ${_bar} -1 _regex)
      if(_name MATCHES "${_regex}")
        list(APPEND _labels "${_label}")
      endif()
    endforeach()
    if(_each OR (_alone AND _name MATCHES "${_alone}"))
      set(_test "${_name}")
      _qm_unique_test_name(_test "${E_NAME}")
      add_test("${_test}" "${E_PROGRAM}" "--gtest_filter=${_name}")
      set_tests_properties("${_test}" PROPERTIES ${_common} TIMEOUT 300
        SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
      set_tests_properties("${_test}" PROPERTIES LABELS "${_labels}")
      # The suite's other cases are then named one by one: "Suite.*" would run this one again.
      set(_qm_suite_${_suite}_alone ON)
      continue()
    endif()
    list(JOIN _labels "," _key)
    string(MD5 _key "${_suite}|${_key}")
    if(NOT DEFINED _qm_group_${_key})
      list(APPEND _groups ${_key})
      set(_qm_group_${_key}_suite "${_suite}")
      set(_qm_group_${_key}_labels "${_labels}")
      if(NOT DEFINED _qm_suite_${_suite}_groups)
        set(_qm_suite_${_suite}_groups 0)
      endif()
      math(EXPR _qm_suite_${_suite}_groups "${_qm_suite_${_suite}_groups} + 1")
    endif()
    list(APPEND _qm_group_${_key} "${_name}")
  endforeach()

  foreach(_key IN LISTS _groups)
    set(_suite "${_qm_group_${_key}_suite}")
    list(LENGTH _qm_group_${_key} _count)
    if(_qm_suite_${_suite}_groups EQUAL 1 AND NOT _qm_suite_${_suite}_alone)
      set(_filter "${_suite}.*")
      set(_name "${_filter}")
    else()
      # Named by its labels: its cases' names would make a name of hundreds of characters, and
      # ctest pads every test's line of the run to its longest name.
      list(JOIN _qm_group_${_key} ":" _filter)
      list(JOIN _qm_group_${_key}_labels "+" _name)
      set(_name "${_suite}.*(${_name})")
    endif()
    _qm_unique_test_name(_name "${E_NAME}")
    add_test("${_name}" "${E_PROGRAM}" "--gtest_filter=${_filter}")
    # A case's own time as before, and a minute more for each further case, up to test-whole's
    # time for a whole program. ctest starts the tests of more cases first (COST) where it has no
    # times of its own yet, so that a long suite does not start last and run on alone.
    math(EXPR _timeout "300 + 60 * (${_count} - 1)")
    if(_timeout GREATER 1200)
      set(_timeout 1200)
    endif()
    set(_props ${_common} TIMEOUT ${_timeout} COST ${_count})
    if(_count EQUAL 1)
      # A suite of one case is skipped when its case is; one case of many that skips leaves the
      # test's verdict to the others (ctest would call the whole test skipped, failures too).
      list(APPEND _props SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    endif()
    set_tests_properties("${_name}" PROPERTIES ${_props})
    # Apart: a list of labels among the other properties would be read as more of them.
    set_tests_properties("${_name}" PROPERTIES LABELS "${_qm_group_${_key}_labels}")
  endforeach()
endfunction()

# qm_test_part(TEST name PROGRAM path FOLDER dir [FILTER f] [LABELS l...] [MODIFICATION K=op:V...]):
# a part whose cases run as one ctest test in one process (qm_add_test's WHOLE: they share what is
# costly to make, a database server the program starts once); a whole program's test has them then.
function(qm_test_part)
  if("$ENV{QM_TEST_WHOLE}")
    return()
  endif()
  cmake_parse_arguments(E "" "TEST;PROGRAM;FOLDER;FILTER" "LABELS;MODIFICATION" ${ARGN})
  # Started among the first (COST: a suite's test costs its number of cases), as a long suite
  # is: these are a program's whole server or site tests, which would otherwise run on alone at
  # the end of a run that has no times of its own yet.
  _qm_program_test("${E_TEST}" "--gtest_filter=${E_FILTER}" 300 100)
endfunction()

# The test NAME that runs E_PROGRAM with ARGS (none when empty) in E_FOLDER without a screen,
# carrying E_LABELS and E_MODIFICATION (a list, which ctest's properties take apart from others).
function(_qm_program_test name args timeout cost)
  add_test("${name}" "${E_PROGRAM}" ${args})
  set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${E_FOLDER}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${timeout} COST ${cost})
  set_tests_properties("${name}" PROPERTIES LABELS "${E_LABELS}")
  if(E_MODIFICATION)
    set_tests_properties("${name}" PROPERTIES ENVIRONMENT_MODIFICATION "${E_MODIFICATION}")
  endif()
endfunction()

# qm_test_whole(PROGRAM path NAME test FOLDER dir LISTING file [FILTER f] [LABELS l...]
#               [MODIFICATION K=op:V...]): with QM_TEST_WHOLE, the program's cases that share one
# environment (all of them without FILTER) as one ctest test, carrying every label of its parts.
function(qm_test_whole)
  if(NOT "$ENV{QM_TEST_WHOLE}")
    return()
  endif()
  cmake_parse_arguments(E "" "PROGRAM;NAME;FOLDER;LISTING;FILTER" "LABELS;MODIFICATION" ${ARGN})
  _qm_test_listing(_lines)
  set(_count 0)
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^  [A-Za-z0-9_/]+$" AND NOT _line MATCHES "^  DISABLED_")
      math(EXPR _count "${_count} + 1")
    endif()
  endforeach()
  if(_count EQUAL 0)
    return()  # a program whose tests this build leaves out
  endif()
  set(_args)
  if(E_FILTER)
    set(_args "--gtest_filter=${E_FILTER}")
  endif()
  # The time a whole program had when tools/test-whole ran it; the programs of more cases start
  # first (COST), so that a long one does not run on alone at the end.
  _qm_program_test("${E_NAME}" "${_args}" 1200 ${_count})
endfunction()
