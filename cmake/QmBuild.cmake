# Shared build settings: compiler cache, warnings and the test helper.

find_program(QM_CCACHE ccache)
if(QM_CCACHE)
  # Precompiled headers change their timestamps on every rebuild; these
  # sloppiness settings let ccache still hit on the sources that use them.
  # Paths are hashed relative to the source tree, so another clone of it (a
  # fresh CI checkout building in its own build/) reuses the compiled objects.
  set(_qm_launcher ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" "CCACHE_NOHASHDIR=1"
      ${QM_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_qm_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_qm_launcher})
endif()

set(CMAKE_CXX_FLAGS_DEBUG "-O0 -g1")
set(CMAKE_C_FLAGS_DEBUG "-O0 -g1")
# The build users run and CI tests: optimised, with assertions left on (no NDEBUG).
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1")
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1")

# Our libraries and component modules bind calls to their own functions when they are linked,
# as Qt's libraries do: the loader then has far fewer symbols to look up when the program starts
# (every virtual table of a library otherwise names its own functions by symbol). Data keeps
# its one global copy, so RTTI, exceptions and shared objects work across libraries as before.
# Component modules and plug-ins go one step further and bind their own data too (type
# information, virtual tables): nothing links against a module, and the program's start
# otherwise looks each of those names up through every library loaded before it. A type
# known to two libraries then has two type_info objects, which compare equal by name (the
# ABI test checks catch and dynamic_cast across them).
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,-Bsymbolic-functions")
string(APPEND CMAKE_MODULE_LINKER_FLAGS " -Wl,-Bsymbolic")

# Inline member functions are not exported: every object that calls one has its own copy anyway,
# and with the binding above each already calls and takes the address of its own (a pointer to an
# inline member function never compared equal across our objects). About half of the names the
# program and the two big modules exported were these; the loader no longer maps and searches
# them. Local statics of inline functions, static members of templates, virtual tables and type
# information keep their visibility, so they stay one per process (LibraryTest checks it).
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# The loader's fix-ups of our own addresses (virtual tables, string tables, type information:
# some 27 000 at start) kept as a packed list instead of one 24-byte record each: the program
# and its libraries are ~650 KB smaller and hold ~0.8 MB less memory once started. Needs a
# linker and C library that know the packed form (binutils 2.38, glibc 2.36); without them the
# records stay as they were.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" QM_LINKER_PACKS_RELOCS)
if(QM_LINKER_PACKS_RELOCS)
  foreach(_kind EXE SHARED MODULE)
    string(APPEND CMAKE_${_kind}_LINKER_FLAGS " -Wl,-z,pack-relative-relocs")
  endforeach()
endif()

# The linker searches for the size of each exported-name hash table that keeps look-ups short
# for the fewest buckets (without -O1 it takes a fixed size from the number of names): the
# program's table is a quarter smaller and the loader's look-ups at start are ~0.1 M instructions
# and a few page faults cheaper. Links take no longer here.
foreach(_kind EXE SHARED MODULE)
  string(APPEND CMAKE_${_kind}_LINKER_FLAGS " -Wl,-O1")
endforeach()

# qm_module_uses_program_libraries(target lib...): for component modules the program opens once
# it has loaded the given libraries itself (targets, or file names as the loader knows them). The
# module is linked against them, and --no-undefined still fails the link on a name none of them
# defines; but its list of needed libraries leaves them out, because each entry makes dlopen
# walk that library's whole dependency tree again (Qt's is some forty libraries) only to find
# every one already loaded. The loader then finds their names, and checks their versions,
# among what the program holds. Without patchelf the entries stay, which only costs that walk.
find_program(QM_PATCHELF patchelf)
function(qm_module_uses_program_libraries target)
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  if(NOT QM_PATCHELF)
    return()
  endif()
  set(_remove)
  foreach(_lib IN LISTS ARGN)
    if(TARGET ${_lib})
      list(APPEND _remove --remove-needed $<TARGET_SONAME_FILE_NAME:${_lib}>)
    else()
      list(APPEND _remove --remove-needed ${_lib})
    endif()
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${QM_PATCHELF} ${_remove} $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

set(QM_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wnon-virtual-dtor -Woverloaded-virtual)
if(QM_WERROR)
  list(APPEND QM_WARNINGS -Werror)
endif()

# qm_target_defaults(target): warnings and the standard settings every target of ours uses.
function(qm_target_defaults target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${QM_WARNINGS}>)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII)
endfunction()

# qm_add_test(name LABELS l1 [l2...] SOURCES a.cpp ... LIBS lib ... [ENVIRONMENT K=V])
# One GoogleTest executable; every test case becomes a CTest test carrying the label.
# (Give one label: the discovered tests' property list cannot carry a list of them.)
function(qm_add_test name)
  cmake_parse_arguments(QT "" "" "LABELS;SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${QT_SOURCES})
  qm_target_defaults(${name})
  # Tests may drive real windows with Qt; production code reaches Qt only through the layer.
  target_link_libraries(${name} PRIVATE ${QT_LIBS} Qt6::Widgets GTest::gtest GTest::gtest_main GTest::gmock)
  # ... and the layer's private headers, which speak Qt (Platform/Private/).
  target_link_libraries(${name} PRIVATE qmpl_private)
  # The discovered tests' properties travel through a generated script that flattens lists, so
  # ENVIRONMENT can carry one variable only: the extra one goes as an environment modification.
  set(_props LABELS "${QT_LABELS}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  list(LENGTH QT_ENVIRONMENT _nEnv)
  if(_nEnv GREATER 1)
    message(FATAL_ERROR "qm_add_test(${name}): give at most one ENVIRONMENT variable")
  elseif(_nEnv EQUAL 1)
    string(REGEX REPLACE "^([^=]*)=" "\\1=set:" _mod "${QT_ENVIRONMENT}")
    list(APPEND _props ENVIRONMENT_MODIFICATION "${_mod}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${_props})
endfunction()

# qm_add_test_label(name label filter): the tests of program name that filter (a gtest filter)
# selects also run under a second label, as "label.<test>" (a discovered test carries one
# label: the properties travel through a script that flattens lists).
function(qm_add_test_label name label filter)
  gtest_discover_tests(${name}
    TEST_FILTER "${filter}"
    TEST_PREFIX "${label}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# qm_folder_library(name source...): the static library of one folder of the tree, with our
# defaults. Includes start at the root of the tree or at Platform/ (the README says why); both
# come with qm_foundation, which every folder library uses.
function(qm_folder_library name)
  add_library(${name} STATIC ${ARGN})
  qm_target_defaults(${name})
  target_link_libraries(${name} PUBLIC qm_foundation)
endfunction()
