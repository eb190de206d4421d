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

# The AddressSanitizer build compiles plainly the libraries its tests only load or link, which the
# main build has compiled already: given that build's folder, tools/reuse-object copies each such
# object from there when its compile there was the same (it says what may differ) and compiles the
# rest, the instrumented code above all.
set(QM_REUSE_OBJECTS_FROM "" CACHE PATH "A built main build whose plain objects the AddressSanitizer build reuses")
if(QM_SANITIZE_ADDRESS AND QM_REUSE_OBJECTS_FROM)
  foreach(_lang C CXX)
    set(CMAKE_${_lang}_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/tools/reuse-object ${QM_REUSE_OBJECTS_FROM}
        ${CMAKE_BINARY_DIR} ${CMAKE_${_lang}_COMPILER_LAUNCHER})
  endforeach()
endif()

# CI's main build (tools/test with CI=true) writes the debug information into a file beside each
# object (split DWARF) instead of into the object: the code generated is the same (same -O, same
# checks), the compiler writes less and the linkers copy no debug sections (a sample of batches
# compiled in 8 % less processor time). What users build keeps it in the objects, and so do the
# sanitizer builds: their runtime reads file and line for its reports from the objects only.
option(QM_SPLIT_DWARF "Debug information in files beside the objects (CI's main build)" OFF)
if(QM_SPLIT_DWARF)
  string(APPEND CMAKE_CXX_FLAGS " -gsplit-dwarf")
  string(APPEND CMAKE_C_FLAGS " -gsplit-dwarf")
endif()

# CI's builds (QM_LEAN_GC, the main and both sanitizer builds): GCC's garbage collector first runs
# once the compiler's heap has grown past 512 MB instead of 128 MB. The heavy batches pass 128 MB
# early and were collected again and again for little (9 % of a heavy test batch's compile went to
# the collector); the collector only gives memory back, so the code is the same (the objects are
# byte for byte the same once their debug information's file names are left out). Twelve heavy
# batches compiled both ways side by side: 8 % less processor time; a heavy batch's compiler holds
# up to 200 MB more at its peak. What users build keeps GCC's default.
option(QM_LEAN_GC "GCC's collector first runs at 512 MB of heap (CI's builds)" OFF)
if(QM_LEAN_GC AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  string(APPEND CMAKE_CXX_FLAGS " --param=ggc-min-heapsize=524288")
endif()
if(QM_LEAN_GC AND CMAKE_C_COMPILER_ID STREQUAL "GNU")
  string(APPEND CMAKE_C_FLAGS " --param=ggc-min-heapsize=524288")
endif()

# CI's main build also leaves the debug information out (-g0, QM_LEAN_DEBUG) of what nothing reads
# it from later: the tests' and the benchmarks' own code, and the code the AddressSanitizer build
# instruments (it compiles that itself). The libraries that build takes plainly keep -g1, since
# its reports read file and line from their objects (tools/reuse-object takes no object without
# it). GCC makes the same code at any -g level; the crash handler names frames from the symbol
# table, which stays. Paired compiles of eight batches took a median of 3.6 % less processor time.
option(QM_LEAN_DEBUG "No debug information where no later step reads it (CI's main build)" OFF)
if(QM_SANITIZE_THREAD OR QM_SANITIZE_ADDRESS)
  set(QM_LEAN_DEBUG OFF)
endif()

set(CMAKE_CXX_FLAGS_DEBUG "-O0 -g1")
set(CMAKE_C_FLAGS_DEBUG "-O0 -g1")
# The build users run and CI tests: optimised, with assertions left on (no NDEBUG).
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1")
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1")
# The sanitizer builds (tools/tsan, tools/asan) compile at -O1, as the sanitizers advise: their
# reports keep every frame, and the instrumented code costs a third less to compile than at -O2
# (instrumented at -O2 a source took 1.8 times its plain compile). Assertions stay on.
if(QM_SANITIZE_THREAD OR QM_SANITIZE_ADDRESS)
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1")
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1")
endif()
# The optimised build without assertions (what the benchmarks measure) is optimised for size: the
# code a start runs is some 2 MB of our files, and every page of it is resident from the first
# picture on. Made for speed (-O3) it held 0.75 MB more at the ready moment; typing, opening
# and colouring large files stay within their budgets made for size.
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG")
# The lexing and parsing of text are made for speed (-O2) all the same: every token of a file the
# code model reads, and of each edit, goes through the tokenizer, the states, the region maker,
# the region store and the semantic parsers, and made for size their small calls stay calls (a
# point's comparison, a string's append); so are the code model's members and the markup escaping
# that write its caches. Over WordPress, qmindex on one worker took about an eighth less
# processor time so; those libraries' code is some 250 KB larger. The trees the semantic parsers
# build at every pass go with them (a bracket pair's comparisons and line reads were calls). So
# does the reading of the project-file caches of the plug-ins (Drupal's menu paths: tens of
# thousands of records split and stored at every opening of a large site), and the plug-ins'
# parsers that hear every file's regions beside the semantic parsers (the kit's dispatcher,
# Emberline's and Vellum's parsers: made for size, what they add to a project's parse took about
# a seventh longer).
set(QM_SPEED_TARGETS qm_synxbase qm_synx_parser qm_synx_state qm_synx_semantic qm_phpmember qm_xml qm_synx_structures
  qm_pluginkit_cache qm_drupal_menuindex qm_helpindex qm_pluginkit_regions qm_emberline_parsers qm_vellum_parsers)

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
# Programs take it in qm_target_defaults: the test programs leave it out when lld links them.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" QM_LINKER_PACKS_RELOCS)
if(QM_LINKER_PACKS_RELOCS)
  foreach(_kind SHARED MODULE)
    string(APPEND CMAKE_${_kind}_LINKER_FLAGS " -Wl,-z,pack-relative-relocs")
  endforeach()
endif()

# The test programs are linked by lld where it is installed (tools/common.sh installs it): a test
# program's link took GNU ld some 2 s of processor time, lld some 0.5 s, and the build links
# some 140 of them, in each of the three builds CI makes. What users run (the program, its
# libraries and modules, the tools and benchmarks) stays with GNU ld, whose packed relocations
# and start-up order scripts Debian 12's lld (14) does not know. lld links on one thread: the
# build keeps every core busy with its own jobs, and a test program's link took 0.25-0.28 s of
# processor time on one thread against 0.35 s on lld's default threads.
find_program(QM_LLD ld.lld)
set(QM_LLD_OPTIONS -fuse-ld=lld LINKER:--threads=1)

# The linker searches for the size of each exported-name hash table that keeps look-ups short
# for the fewest buckets (without -O1 it takes a fixed size from the number of names): the
# program's table is a quarter smaller and the loader's look-ups at start are ~0.1 M instructions
# and a few page faults cheaper. Links take no longer here.
foreach(_kind EXE SHARED MODULE)
  string(APPEND CMAKE_${_kind}_LINKER_FLAGS " -Wl,-O1")
endforeach()

# The code a start runs lies together. The kernel maps 64 KB or more of a file around every page
# a process first touches, so start-up code scattered over the program's text made nearly all of
# it resident (some 9 MB of our files' text at start). The Release build gives every function a
# section of its own and each deliverable's link places the functions its start runs first, listed
# in tools/startup-order/<target>.ld (recorded from a real start by tools/startup-order/record; a
# name that no longer exists matches nothing, a new function just lies with the rest of the text).
# With every function and variable in a section of its own, the link also leaves out those nothing
# refers to: code of the static libraries that a module links but never calls made the modules'
# text up to a quarter larger (the program's and the largest module's 6-7 %), and its constants lay
# between those a start reads.
string(APPEND CMAKE_CXX_FLAGS_RELEASE " -ffunction-sections -fdata-sections")
string(APPEND CMAKE_C_FLAGS_RELEASE " -ffunction-sections -fdata-sections")
foreach(_kind EXE SHARED MODULE)
  string(APPEND CMAKE_${_kind}_LINKER_FLAGS_RELEASE " -Wl,--gc-sections")
endforeach()
# The build users run (RelWithDebInfo, checks on) is laid out the same way: the sections and the
# order change where code lies, never what it checks. The test programs keep one text section per
# object (nothing ships them, and their objects keep their compiler-cache entries), and the
# sanitizer builds, which share the build type, stay as they were.
set(QM_SECTIONED_CONFIG "$<CONFIG:Release>")
if(NOT (QM_SANITIZE_THREAD OR QM_SANITIZE_ADDRESS))
  set(QM_SECTIONED_CONFIG "$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>>")
endif()
function(qm_sectioned_layout target)
  target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:$<${QM_SECTIONED_CONFIG}:-ffunction-sections;-fdata-sections>>")
  get_target_property(_type ${target} TYPE)
  if(_type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    target_link_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:$<${QM_SECTIONED_CONFIG}:LINKER:--gc-sections>>")
  endif()
endfunction()
# The read-only data a start reads lies together beside the rest of the file's read-only data in
# the same way (tools/startup-order/<target>.rodata.lds, recorded by
# tools/startup-order/record-rodata, which reads where the link put each input section from the map
# the link writes into link-maps/): the type names, tables and literals a start reads were strewn
# over it, and the 64 KB the kernel maps around each touch kept some 4 MB of our files' read-only
# data resident for 1.6 MB read.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/link-maps)
function(qm_startup_order target)
  foreach(_order ${PROJECT_SOURCE_DIR}/tools/startup-order/${target}.ld
                 ${PROJECT_SOURCE_DIR}/tools/startup-order/${target}.rodata.lds)
    if(EXISTS ${_order})
      target_link_options(${target} PRIVATE "$<${QM_SECTIONED_CONFIG}:LINKER:-T,${_order}>")
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_order})
    endif()
  endforeach()
  if(EXISTS ${PROJECT_SOURCE_DIR}/tools/startup-order/${target}.ld)
    target_link_options(${target} PRIVATE "$<${QM_SECTIONED_CONFIG}:LINKER:-Map=${CMAKE_BINARY_DIR}/link-maps/${target}.map>")
  endif()
endfunction()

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

# qm_component_module_exports(target): a component module (loaded by the program through its
# GetModuleComponent), and the program itself, export only what cmake/component-module.map names.
# With Ninja the link writes the list by name first (tools/module-exports-map.py): the map's
# pattern for the static members of templates also keeps every function whose last parameter is a
# nested type, thousands of names the loader reads at every start.
# A plug-in library gives its ENTRY GetPluginComponent instead (cmake/plugin-module.map).
find_package(Python3 COMPONENTS Interpreter)
function(qm_component_module_exports target)
  cmake_parse_arguments(QE "" "ENTRY" "" ${ARGN})
  set(_map ${PROJECT_SOURCE_DIR}/cmake/component-module.map)
  if(QE_ENTRY STREQUAL "GetPluginComponent")
    set(_map ${PROJECT_SOURCE_DIR}/cmake/plugin-module.map)
  elseif(QE_ENTRY AND NOT QE_ENTRY STREQUAL "GetModuleComponent")
    message(FATAL_ERROR "qm_component_module_exports(${target}): no map for the entry ${QE_ENTRY}")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_map})
  if(Python3_Interpreter_FOUND AND CMAKE_GENERATOR MATCHES "Ninja")
    set(_script ${PROJECT_SOURCE_DIR}/tools/module-exports-map.py)
    set(_written ${CMAKE_CURRENT_BINARY_DIR}/${target}-exports.map)
    add_custom_command(TARGET ${target} PRE_LINK
      COMMAND ${Python3_EXECUTABLE} ${_script} ${CMAKE_BINARY_DIR} $<TARGET_FILE_NAME:${target}> ${_map} ${_written}
      VERBATIM)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_script} ${PROJECT_SOURCE_DIR}/tools/module-exports.py)
    target_link_options(${target} PRIVATE "LINKER:--version-script=${_written}")
  else()
    target_link_options(${target} PRIVATE "LINKER:--version-script=${_map}")
  endif()
endfunction()

set(QM_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wnon-virtual-dtor -Woverloaded-virtual)
if(QM_SANITIZE_THREAD OR QM_SANITIZE_ADDRESS)
  # See QM_PCH_CODE_HEADERS: the main build holds this warning as an error.
  list(APPEND QM_WARNINGS -Wno-maybe-uninitialized)
endif()
if(QM_WERROR)
  list(APPEND QM_WARNINGS -Werror)
endif()

# Precompiled headers. The headers nearly every source of ours includes, and which cost far more
# to parse than the source itself (the C++ library, boost.signals2, and for tests GoogleTest and
# Qt), are compiled once per build into one precompiled header per kind of target, and every
# target of that kind reuses it: production code outside the layer takes qm_pch_code (no Qt: the
# wall holds), tests take qm_pch_tests. A precompiled header serves only sources compiled with the
# settings it was made with (position-independent code, optimisation, sanitizer, the macros its
# headers read): every target of ours compiles position-independent (-fPIC below, last, so that
# it wins over an executable's -fPIE), and CMake's -Winvalid-pch reports any other mismatch, an
# error under QM_WERROR. QM_PCH=OFF builds without them, which shows what a source forgot to
# include.
option(QM_UNITY_TESTS "Compile each test program's sources in batches" ON)
# Test sources that compile alone: each gives a file-local name (a helper, a fixture record) a
# meaning another source of its program gives it too, or reaches another deliverable under an
# exception of tools/wall/test-exceptions.txt (a batch's object counts as its first source's).
# Renaming the name or moving the test takes one off the list.
set(QM_UNITY_ALONE
  Editor/Components/tests/EditorMain.cpp
  Editor/Components/View/tests/MouseTest.cpp
  Editor/Components/View/tests/LinksTest.cpp
  tests/integration/editor/BookmarksTest.cpp
  tests/integration/editor/CtrlclickTest.cpp
  tests/integration/editor/IndentTest.cpp
  tests/integration/editor/ViewOptionsTest.cpp
  Lib/TreeCtrl/tests/ScTreeCtrlTest.cpp
  Lib/navigator/tests/FileLinkTest.cpp
  Lib/viewcells/tests/ViewRangeTest.cpp
  Quillmere/Components/StdComponent/tests/FileDialogsTest.cpp
  tests/integration/synx/HoverTest.cpp
  tests/integration/document/CompareHostTest.cpp
  tests/integration/document/EditorMenusHostTest.cpp
  tests/integration/document/MapHostTest.cpp
  Quillmere/TextDocument/tests/HostFaultsTest.cpp
  tests/integration/document/InUseHostTest.cpp
  tests/integration/document/PrintHostTest.cpp
  tests/integration/host/FrameEventsTest.cpp
  tests/integration/host/LooksTest.cpp
  Quillmere/Preferences/tests/PreferenceVariableTest.cpp
  Synx/Components/ObjectInterpreter.cpp
  Synx/Components/State/tests/HtmlLexTest.cpp
  Synx/Components/State/tests/JSLexTest.cpp
  Synx/Components/State/tests/PhpFixesTest.cpp
  Synx/Components/State/tests/PhpLexTest.cpp
  Synx/Components/State/tests/SCSSLexTest.cpp
  Synx/Components/State/tests/WholeFileReparseTest.cpp
  Synx/Components/State/tests/XmlLexTest.cpp
  # Library sources: a file-local name (a log source, a small helper) that a neighbour has too, or a
  # `using namespace` of a rule table's token helpers, which would reach the sources after it.
  Editor/Components/Editor/EditorMenus.cpp
  Editor/Components/Editor/FileMap/FileMapBar.cpp
  Editor/Components/Editor/SyncScroll/SynchronizeViewScrollsManager.cpp
  Editor/Components/View/ViewEdit.cpp
  Quillmere/ColorSchemes/ColorTab.cpp
  Quillmere/Preferences/HelpTab.cpp
  Quillmere/Recent/RecentProjectsManager.cpp
  Quillmere/View/CodeColapsing/CodeColapsingManager.cpp
  Quillmere/View/ScrolBarImpl.cpp
  # The view's recovery calls the host's error handling, which programs that use the library's
  # other sources do not link: in a batch with them it would be pulled in.
  Quillmere/View/QuillmereView.cpp
  # A test library's main(), which a program with its own main() must not pull in with the rest.
  Quillmere/TextDocument/tests/DocTestMain.cpp
  # The colour profiles and the element-handler reader make the checks that log, which the
  # translation library, a user of the XML reader beside them, must not pull in.
  Lib/xml/ColorProfile.cpp
  Lib/xml/XmlSaxParser.cpp
  Synx/Components/ParserFile/FileType.cpp
  Synx/Components/State/CSSStates.cpp
  Synx/Components/State/JSStates.cpp
  Synx/Components/State/LESSStates.cpp
  Synx/Components/State/PhpCommentStates.cpp
  Synx/Components/State/PhpStates.cpp
  Synx/Components/State/PhpStringStates.cpp
  Synx/Components/State/SCSSStates.cpp
  Synx/Components/State/XmlStates.cpp
  Synx/Components/State/XmlTagStates.cpp
)
# Test sources compile for debugging (-Og) whatever the build type: what they test, the production
# code, keeps the build type's optimisation, while the tests' own code (GoogleTest's macros, the
# signal and buffer templates each test instantiates) costs a third less to compile. At -Og GCC
# reports uninitialised reads inside boost.function and GoogleTest's matchers that cannot happen,
# so that warning is off for test code only.
set(QM_TEST_COMPILE_OPTIONS -Og -Wno-maybe-uninitialized)
# Production libraries compile in batches too: a source of ours is small beside the templates its
# headers make the compiler instantiate and optimise, once per batch instead of once per source.
option(QM_UNITY_CODE "Compile each library's sources in batches" ON)
# Thirty-two sources a batch. Two batches of eight compiled as one took a fifth less processor
# time (what their headers instantiate is made and optimised once); five libraries' batches of
# sixteen compiled in pairs took a tenth less again, as each batch also pays for loading its
# precompiled header and finishing what the header left to instantiate (about 0.3 s a library
# batch, 0.7 s a test batch). The largest batch's compiler then holds about 1.5 GB. Sources of
# one target share a batch, so their file-local names must differ.
set(QM_UNITY_BATCH_SIZE 32)
option(QM_PCH "Precompile the heavy headers every source includes" ON)
# The interface headers stay out of it: with all 142 in it the header was 285 MB, and merely loading
# it (and finishing what it left for each source to instantiate) took 1.3 s of processor time in an
# empty source (0.3 s without them); a sample of library batches compiled in a fifth less time
# with each batch reading the interfaces it includes, test batches in a fourteenth less. Their
# headers are outside the precompiled header's system-header pragma too, so their warnings count.
# Lib/signals/SignalInstances.h declares the signal types most sources use as made once for the
# build, in qm_signal_instances, which every target that takes one of these headers links; in the
# sanitizer builds that library is instrumented as its users are. At the sanitizer builds' -O1 GCC
# takes a group key's optional, inlined from the declared types, for one that may be read
# uninitialised: those builds leave that warning to the main build, which compiles the same
# sources at -O2 with every warning an error.
set(QM_PCH_CODE_HEADERS
  <string> <string_view> <vector> <map> <set> <memory> <functional> <algorithm> <stdexcept> <mutex>
  <boost/signals2/signal.hpp> <boost/bind/bind.hpp> ${PROJECT_SOURCE_DIR}/Lib/signals/SignalInstances.h)
set(QM_PCH_TEST_HEADERS ${QM_PCH_CODE_HEADERS}
  <gtest/gtest.h> <gmock/gmock.h> <QtCore/QString> <QtGui/QImage> <QtWidgets/QWidget>)

# The AddressSanitizer build (QM_SANITIZE_ADDRESS) instruments the code its tests are about, the
# folders named here and every test program; the libraries they only load or link (the layer, the
# parsers' Synx.so, the host's frame and services) are built without the instrumentation, which
# cost the build most of its time. A fault in an instrumented function is caught wherever the
# memory came from: the runtime replaces malloc and free for the whole process.
set(QM_ASAN_FOLDERS
  # The edit view, its text and the document that holds it (edit integrity).
  Editor Quillmere/View Quillmere/TextDocument Lib/viewcells
  # The project manager, the remote folders and the transfers.
  Projectory Wanderbox
  # The code analyzer's posting of findings across threads and its end with the frame.
  Inspecta
  # The SQL completion handlers of PHP documents, made and dropped with each document.
  Plugins/MySQL)
set(_qm_asan_regex)
foreach(_folder IN LISTS QM_ASAN_FOLDERS)
  list(APPEND _qm_asan_regex "^${PROJECT_SOURCE_DIR}/${_folder}(/|$)")
endforeach()
list(JOIN _qm_asan_regex "|" _qm_asan_regex)

# qm_target_defaults(target): warnings and the standard settings every target of ours uses;
# outside the layer (whose own precompiled header has Qt in it), the code's precompiled header.
# In the AddressSanitizer build, the instrumentation where QM_ASAN_FOLDERS asks for it (a test
# program sets _qm_test_program before the call).
function(qm_target_defaults target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${QM_WARNINGS}> -fPIC)
  # BOOST_ALL_NO_LIB (set by boost's CMake targets) is read by its headers: one value for every target,
  # so that all share the precompiled headers.
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII BOOST_ALL_NO_LIB)
  set(_pch qm_pch_code)
  # The signal types made once for the build are instrumented as the sources that made their own
  # copies were.
  if(QM_SANITIZE_ADDRESS AND (_qm_test_program OR target MATCHES "^qm_pch_(tests|code_asan)$"
                              OR target STREQUAL "qm_signal_instances"
                              OR CMAKE_CURRENT_SOURCE_DIR MATCHES "${_qm_asan_regex}"))
    target_compile_options(${target} PRIVATE -fsanitize=address)
    # A precompiled header serves only sources compiled with the same sanitizer.
    set(_pch qm_pch_code_asan)
  endif()
  if(QM_PCH AND NOT target MATCHES "^qm_pch_" AND NOT CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/Platform(/|$)")
    _qm_reuse_pch(${target} ${_pch})
  endif()
  if(QM_LEAN_DEBUG AND (_qm_test_program OR target MATCHES "^qm_pch_(tests|bench)$"
                        OR CMAKE_CURRENT_SOURCE_DIR MATCHES "${_qm_asan_regex}"))
    # After the build type's -g1, so it wins.
    target_compile_options(${target} PRIVATE -g0)
  endif()
  if(target IN_LIST QM_SPEED_TARGETS AND CMAKE_BUILD_TYPE STREQUAL "Release")
    # After the build type's -Os, so it wins; the precompiled header was made for size and serves
    # no source compiled otherwise.
    target_compile_options(${target} PRIVATE -O2)
    set_property(TARGET ${target} PROPERTY DISABLE_PRECOMPILE_HEADERS ON)
  endif()
  if(NOT _qm_test_program AND NOT target STREQUAL "qm_pch_tests")
    qm_sectioned_layout(${target})
  endif()
  get_target_property(_type ${target} TYPE)
  if(_type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    qm_startup_order(${target})
  endif()
  if(_type STREQUAL "EXECUTABLE")
    if(_qm_test_program AND QM_LLD)
      target_link_options(${target} PRIVATE ${QM_LLD_OPTIONS})
    elseif(QM_LINKER_PACKS_RELOCS)
      target_link_options(${target} PRIVATE LINKER:-z,pack-relative-relocs)
    endif()
  endif()
  if(QM_UNITY_CODE AND _type MATCHES "^(STATIC|OBJECT|SHARED|MODULE)_LIBRARY$" AND NOT target MATCHES "^qm_pch_")
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QM_UNITY_BATCH_SIZE})
    # In a batch a source is no longer the compiler's main file, so a member of a type local to its
    # source would be reported as a type with internal linkage used in another.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _qm_unity_alone [[${target}]])")
  endif()
endfunction()

# Once the folder has added every source: the sources of QM_UNITY_ALONE compile alone.
function(_qm_unity_alone target)
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  foreach(_src IN LISTS _sources)
    get_filename_component(_abs ${_src} ABSOLUTE BASE_DIR ${_dir})
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_abs})
    if(_rel IN_LIST QM_UNITY_ALONE)
      set_source_files_properties(${_src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

function(_qm_reuse_pch target donor)
  if(NOT TARGET ${donor})
    _qm_make_pch_donor(${donor})
  endif()
  set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${donor})
  # The signal types the header declares as made elsewhere are made there.
  if(NOT target STREQUAL "qm_signal_instances")
    target_link_libraries(${target} PRIVATE qm_signal_instances)
    # A shared library keeps the instances it takes to itself, as the modules and the program (their
    # export maps) do: every library that uses a signal type links its own copy. Exported, they
    # were libPolyglot's 4,500 of its 4,600 names, whose 900 KB of text every start held resident
    # (the loader reads them), and the link kept their code as well (module_exports checks it).
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL "SHARED_LIBRARY")
      target_link_options(${target} PRIVATE "LINKER:--exclude-libs,libqm_signal_instances.a")
    endif()
  endif()
  # Once the folder has set the target's properties (a deferred call's arguments are read when it
  # runs): a target that hides its symbols by default cannot take a header made without that.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _qm_pch_fits [[${target}]])")
endfunction()

function(_qm_pch_fits target)
  get_target_property(_visibility ${target} CXX_VISIBILITY_PRESET)
  if(_visibility AND NOT _visibility STREQUAL "default")
    set_property(TARGET ${target} PROPERTY DISABLE_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# The donors: object libraries of one empty source that make the precompiled headers.
function(_qm_make_pch_donor donor)
  set(_anchor ${CMAKE_BINARY_DIR}/pch/${donor}.cpp)
  if(NOT EXISTS ${_anchor})
    file(WRITE ${_anchor} "// Makes the precompiled header other targets reuse.\n")
  endif()
  add_library(${donor} OBJECT ${_anchor})
  qm_target_defaults(${donor})
  target_include_directories(${donor} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/Platform)
  if(donor STREQUAL "qm_pch_tests")
    target_link_libraries(${donor} PRIVATE Qt6::Widgets GTest::gtest GTest::gmock Boost::headers)
    target_compile_options(${donor} PRIVATE ${QM_TEST_COMPILE_OPTIONS})
    target_precompile_headers(${donor} PRIVATE ${QM_PCH_TEST_HEADERS})
  else()
    target_link_libraries(${donor} PRIVATE Boost::headers)
    target_precompile_headers(${donor} PRIVATE ${QM_PCH_CODE_HEADERS})
    if(donor STREQUAL "qm_pch_bench")
      target_compile_options(${donor} PRIVATE ${QM_TEST_COMPILE_OPTIONS})
    endif()
  endif()
endfunction()

# qm_lean_bench(target): CI's main build (QM_LEAN_BENCH) compiles the benchmarks only so that they
# keep building; nothing runs them there, and what they measure is the Release build's code. Their
# own sources then compile as test code does (-Og, with a precompiled header made so) and lld links
# them: the code of ours they call stays in its libraries, built as the build type says.
option(QM_LEAN_BENCH "Compile the benchmarks at -Og and link them with lld (CI's main build)" OFF)
function(qm_lean_bench target)
  target_compile_options(${target} PRIVATE ${QM_TEST_COMPILE_OPTIONS})
  if(QM_LEAN_DEBUG)
    target_compile_options(${target} PRIVATE -g0)
  endif()
  get_target_property(_reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(_reuse)
    _qm_reuse_pch(${target} qm_pch_bench)
  endif()
  if(QM_LLD)
    get_target_property(_options ${target} LINK_OPTIONS)
    if(NOT _options)
      set(_options)
    endif()
    # Debian 12's lld does not know the packed relocations (a program's size, not its code).
    list(REMOVE_ITEM _options "LINKER:-z,pack-relative-relocs")
    set_property(TARGET ${target} PROPERTY LINK_OPTIONS ${_options} ${QM_LLD_OPTIONS})
  endif()
endfunction()

# qm_add_test(name [PLAIN] [WHOLE] [OFFLINE] LABELS label SOURCES a.cpp ... [LIBS lib ...] [ENVIRONMENT K=V])
# One GoogleTest executable; its test cases become CTest tests carrying the label, one a suite
# (QM_TEST_CASES=1 in ctest's environment: one a case; QM_TEST_WHOLE=1: one a program, run whole;
# cmake/QmTestEntries.cmake).
# WHOLE: the part's cases run as one CTest test ("<name>.<label>"), in one process, for tests that
# share a fixture too costly to make per case (the database server a program starts).
# PLAIN (given when the program is made): a program of the C++ library and GoogleTest alone, for
# code that must build without Qt, the layer or boost (the debugger engine's): no precompiled
# header (it carries the interfaces) and no Qt.
# OFFLINE: the part runs with QM_TEST_OFFLINE=1, as every part of a folder under Plugins/ or
# Lib/pluginkit/ does: the plug-in kit's fetch then refuses every host but this machine.
# (Give one label: the discovered tests' property list cannot carry a list of them.)
# Calling it again with the same name in the same folder adds a part to that program: its
# sources, libraries, label and environment. A folder's tests then link as one program while each
# part keeps its label: a part's tests are those of the suites its sources define (a suite
# belongs to one part).
function(qm_add_test name)
  cmake_parse_arguments(QT "PLAIN;WHOLE;OFFLINE" "" "LABELS;SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  _qm_selected_test_sources(QT_SOURCES "${QT_LABELS}" ${QT_SOURCES})
  list(LENGTH QT_ENVIRONMENT _nEnv)
  if(_nEnv GREATER 1)
    message(FATAL_ERROR "qm_add_test(${name}): give at most one ENVIRONMENT variable")
  endif()
  if(NOT TARGET ${name})
    if(NOT QT_SOURCES)
      # Every test source left out (QM_TEST_LABELS, QM_TEST_SUITES): GoogleTest's main alone.
      set(QT_SOURCES ${CMAKE_BINARY_DIR}/pch/qm_no_tests.cpp)
      if(NOT EXISTS ${QT_SOURCES})
        file(WRITE ${QT_SOURCES} "// A test program whose tests this build leaves out.\n")
      endif()
    endif()
    add_executable(${name} ${QT_SOURCES})
    set(_qm_test_program ON)
    qm_target_defaults(${name})
    unset(_qm_test_program)
    target_compile_options(${name} PRIVATE ${QM_TEST_COMPILE_OPTIONS})
    if(QT_PLAIN)
      set_target_properties(${name} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
      target_link_libraries(${name} PRIVATE ${QT_LIBS} GTest::gtest GTest::gtest_main)
    else()
      if(QM_PCH)
        _qm_reuse_pch(${name} qm_pch_tests)
      endif()
      # Tests may drive real windows with Qt; production code reaches Qt only through the layer.
      # The part's libraries come first: one of them may hold the program's own main(), which
      # then wins over GoogleTest's.
      target_link_libraries(${name} PRIVATE ${QT_LIBS} Qt6::Widgets GTest::gtest GTest::gtest_main GTest::gmock)
      # ... and the layer's private headers, which speak Qt (Platform/Private/).
      target_link_libraries(${name} PRIVATE qmpl_private)
    endif()
    # Test sources compile in batches (a unity build): a test source is small beside what its
    # headers instantiate (the signal types, GoogleTest's and the buffer templates), which a batch
    # instantiates and optimises once.
    # In a batch a source is no longer the compiler's main file, so a test of a fixture that is
    # local to its source would be reported as a type with internal linkage used as a base.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${QM_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE ${QM_UNITY_BATCH_SIZE})
    if(QM_UNITY_TESTS)
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
    set_property(TARGET ${name} PROPERTY QM_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(TARGET ${name} PROPERTY QM_TEST_PARTS 0)
    # Once the folder has added every part (a deferred call's arguments are read when it runs).
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _qm_discover_tests [[${name}]])")
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _qm_unity_alone [[${name}]])")
  else()
    get_property(_dir TARGET ${name} PROPERTY QM_TEST_DIR)
    if(NOT _dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
      message(FATAL_ERROR "qm_add_test(${name}): a program's parts are added in the folder that made it")
    endif()
    target_sources(${name} PRIVATE ${QT_SOURCES})
  endif()
  target_link_libraries(${name} PRIVATE ${QT_LIBS})
  get_property(_n TARGET ${name} PROPERTY QM_TEST_PARTS)
  math(EXPR _n "${_n} + 1")
  set_property(TARGET ${name} PROPERTY QM_TEST_PARTS ${_n})
  set_property(TARGET ${name} PROPERTY QM_TEST_PART${_n}_LABELS "${QT_LABELS}")
  set_property(TARGET ${name} PROPERTY QM_TEST_PART${_n}_ENVIRONMENT "${QT_ENVIRONMENT}")
  set_property(TARGET ${name} PROPERTY QM_TEST_PART${_n}_WHOLE "${QT_WHOLE}")
  # A plug-in's tests, and the kit's, reach no other machine: the kit's fetch refuses every host
  # but this one (Lib/pluginkit/LoopbackGuard.h).
  set(_offline ${QT_OFFLINE})
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/(Plugins|Lib/pluginkit)(/|$)")
    set(_offline ON)
  endif()
  set_property(TARGET ${name} PROPERTY QM_TEST_PART${_n}_OFFLINE "${_offline}")
  set(_abs)
  foreach(_src IN LISTS QT_SOURCES)
    get_filename_component(_src ${_src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND _abs ${_src})
  endforeach()
  set_property(TARGET ${name} PROPERTY QM_TEST_PART${_n}_SOURCES "${_abs}")
endfunction()

# A build that runs only some of the tests (the ThreadSanitizer build) compiles only their sources:
# QM_TEST_LABELS (a regular expression, matched as ctest -L matches) keeps every source of a part
# whose label it matches, QM_TEST_SUITES (matched against whole suite names) each test source
# that defines a suite it matches. Sources that define no test (a main, a fixture's helpers) stay.
# Both empty, every source is compiled.
set(QM_TEST_LABELS "" CACHE STRING "Compile only the test parts whose label this matches (with QM_TEST_SUITES)")
set(QM_TEST_SUITES "" CACHE STRING "Compile only the test sources whose suites this matches (with QM_TEST_LABELS)")
function(_qm_selected_test_sources out labels)
  if(QM_TEST_LABELS STREQUAL "" AND QM_TEST_SUITES STREQUAL "")
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  if(NOT QM_TEST_LABELS STREQUAL "" AND "${labels}" MATCHES "${QM_TEST_LABELS}")
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(_kept)
  foreach(_src IN LISTS ARGN)
    get_filename_component(_abs ${_src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    _qm_source_suites(_suites ${_abs})
    set(_keep ON)
    if(_suites)
      set(_keep OFF)
      foreach(_suite IN LISTS _suites)
        if(NOT QM_TEST_SUITES STREQUAL "" AND _suite MATCHES "^(${QM_TEST_SUITES})$")
          set(_keep ON)
        endif()
      endforeach()
    endif()
    if(_keep)
      list(APPEND _kept ${_src})
    endif()
  endforeach()
  set(${out} ${_kept} PARENT_SCOPE)
endfunction()

# The test suites a source defines.
function(_qm_source_suites out src)
  set(_suites)
  if(src MATCHES "\\.cpp$")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
    file(STRINGS ${src} _lines REGEX "^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\(")
    foreach(_line IN LISTS _lines)
      string(REGEX REPLACE "^[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\([ \t]*([A-Za-z0-9_]+).*" "\\3" _suite "${_line}")
      list(APPEND _suites ${_suite})
    endforeach()
  endif()
  set(${out} ${_suites} PARENT_SCOPE)
endfunction()

# The GoogleTest filter that selects the tests of the suites the sources define.
function(_qm_suite_filter out)
  set(_suites)
  foreach(_src IN LISTS ARGN)
    _qm_source_suites(_found ${_src})
    list(APPEND _suites ${_found})
  endforeach()
  list(REMOVE_DUPLICATES _suites)
  set(_filter)
  foreach(_suite IN LISTS _suites)
    # Plain and fixture tests, value-parameterised ones (Prefix/Suite.Name/N), typed ones (Suite/N.Name).
    list(APPEND _filter "${_suite}.*" "*/${_suite}.*" "${_suite}/*")
  endforeach()
  list(JOIN _filter ":" _filter)
  set(${out} "${_filter}" PARENT_SCOPE)
endfunction()

# The cases of a test program's part (its index among the program's parts, the GoogleTest filter of
# its suites, its labels, the second labels "label|regex" and its environment modifications) are
# listed when ctest runs (the program lists them itself) and become ctest tests there
# (cmake/QmTestEntries.cmake): a suite's cases to one test, or each case alone.
function(_qm_test_cases name index filter labels second mods)
  _qm_test_include(${name} ${index} "qm_test_entries(
  PROGRAM [==[$<TARGET_FILE:${name}>]==]
  NAME [==[${name}]==]
  FOLDER [==[${CMAKE_CURRENT_BINARY_DIR}]==]
  LISTING [==[${CMAKE_CURRENT_BINARY_DIR}/${name}[${index}]_listing.txt]==]
  FILTER [==[${filter}]==]
  LABELS [==[${labels}]==]
  SECOND [==[${second}]==]
  ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen]==]
  MODIFICATION [==[${mods}]==])")
endfunction()

# With QM_TEST_WHOLE in ctest's environment, the program's cases of one environment (all of them
# without a filter) as one test (cmake/QmTestEntries.cmake).
function(_qm_whole_test name test filter labels mods)
  string(MD5 _key "${test}")
  _qm_test_include(${name} "whole-${_key}" "qm_test_whole(
  PROGRAM [==[$<TARGET_FILE:${name}>]==]
  NAME [==[${test}]==]
  FOLDER [==[${CMAKE_CURRENT_BINARY_DIR}]==]
  LISTING [==[${CMAKE_CURRENT_BINARY_DIR}/${name}[whole-${_key}]_listing.txt]==]
  FILTER [==[${filter}]==]
  LABELS [==[${labels}]==]
  MODIFICATION [==[${mods}]==])")
endfunction()

# The include file ctest reads for a part of a test program (its index, or a name of its own):
# the call of cmake/QmTestEntries.cmake given.
function(_qm_test_include name index call)
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${name}[${index}]_include.cmake")
  file(GENERATE OUTPUT "${_include}" CONTENT
"include([==[${PROJECT_SOURCE_DIR}/cmake/QmTestEntries.cmake]==])
${call}
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()

# qm_discover_tests(name label): the cases of a GoogleTest program made without qm_add_test (its
# own main and options), as qm_add_test's are, carrying the label.
function(qm_discover_tests name label)
  _qm_test_cases(${name} 1 "" "${label}" "" "")
  _qm_whole_test(${name} ${name} "" "${label}" "")
endfunction()

function(_qm_discover_tests name)
  set(_groups)
  get_property(_n TARGET ${name} PROPERTY QM_TEST_PARTS)
  get_property(_second TARGET ${name} PROPERTY QM_TEST_EXTRA_LABELS)
  foreach(_i RANGE 1 ${_n})
    get_property(_labels TARGET ${name} PROPERTY QM_TEST_PART${_i}_LABELS)
    get_property(_env TARGET ${name} PROPERTY QM_TEST_PART${_i}_ENVIRONMENT)
    get_property(_offline TARGET ${name} PROPERTY QM_TEST_PART${_i}_OFFLINE)
    get_property(_whole TARGET ${name} PROPERTY QM_TEST_PART${_i}_WHOLE)
    # The part's own variable and the offline one go as environment modifications; ctest's
    # properties carry one such list only where the part is WHOLE (the discovered tests' did not).
    set(_mods)
    if(_env)
      string(REGEX REPLACE "^([^=]*)=" "\\1=set:" _mod "${_env}")
      list(APPEND _mods "${_mod}")
    endif()
    if(_offline)
      list(APPEND _mods "QM_TEST_OFFLINE=set:1")
    endif()
    list(LENGTH _mods _nMods)
    if(_nMods GREATER 1 AND NOT _whole)
      message(FATAL_ERROR "qm_add_test(${name}): an offline part with ENVIRONMENT of its own must be WHOLE")
    endif()
    set(_filter)
    if(_n GREATER 1)
      get_property(_sources TARGET ${name} PROPERTY QM_TEST_PART${_i}_SOURCES)
      _qm_suite_filter(_filter ${_sources})
      if(NOT _filter AND NOT (QM_TEST_LABELS STREQUAL "" AND QM_TEST_SUITES STREQUAL ""))
        continue()
      elseif(NOT _filter)
        message(FATAL_ERROR "qm_add_test(${name}): part ${_i} (${_labels}) defines no test suite")
      endif()
    endif()
    # The parts that share an environment run as one whole program with QM_TEST_WHOLE.
    string(MD5 _group "${_mods}")
    if(NOT _group IN_LIST _groups)
      list(APPEND _groups ${_group})
      set(_qm_whole_${_group}_mods "${_mods}")
    endif()
    list(APPEND _qm_whole_${_group} "${_filter}")
    list(APPEND _qm_whole_${_group}_labels ${_labels})
    if(_whole)
      list(GET _labels 0 _first)
      if(NOT _filter)
        set(_filter "*")
      endif()
      _qm_test_include(${name} ${_i} "qm_test_part(
  TEST [==[${name}.${_first}]==]
  PROGRAM [==[$<TARGET_FILE:${name}>]==]
  FOLDER [==[${CMAKE_CURRENT_BINARY_DIR}]==]
  FILTER [==[${_filter}]==]
  LABELS [==[${_labels}]==]
  MODIFICATION [==[${_mods}]==])")
      continue()
    endif()
    _qm_test_cases(${name} ${_i} "${_filter}" "${_labels}" "${_second}" "${_mods}")
  endforeach()
  list(LENGTH _groups _nGroups)
  foreach(_group IN LISTS _groups)
    set(_filter)
    set(_test ${name})
    if(_nGroups GREATER 1)
      # Each environment's run names its parts' tests, and its test is named by its variables.
      list(JOIN _qm_whole_${_group} ":" _filter)
      list(REMOVE_DUPLICATES _qm_whole_${_group}_labels)
      if(_qm_whole_${_group}_mods)
        string(REPLACE "=set:" "=" _test "${_qm_whole_${_group}_mods}")
        string(REPLACE ";" "," _test "${_test}")
        set(_test "${name}(${_test})")
      endif()
    endif()
    _qm_whole_test(${name} "${_test}" "${_filter}" "${_qm_whole_${_group}_labels}" "${_qm_whole_${_group}_mods}")
  endforeach()
endfunction()

# qm_add_test_label(name label filter): the tests of program name that filter (a gtest filter:
# patterns with "*" and "?", joined by ":") selects also carry label, so that ctest -L label
# selects them; each still runs once. Given in the folder that made the program.
function(qm_add_test_label name label filter)
  get_property(_dir TARGET ${name} PROPERTY QM_TEST_DIR)
  if(NOT _dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    message(FATAL_ERROR "qm_add_test_label(${name}): give a program's labels in the folder that made it")
  endif()
  if(NOT filter MATCHES "^[A-Za-z0-9_./*?:]+$" OR NOT label MATCHES "^[A-Za-z0-9_]+$")
    message(FATAL_ERROR "qm_add_test_label(${name}): a label of letters and digits and a filter of names, \"*\", \"?\" and \":\"")
  endif()
  # The filter as a regular expression over the tests' names, as GoogleTest reads it.
  set(_alternatives)
  string(REPLACE ":" ";" _patterns "${filter}")
  foreach(_pattern IN LISTS _patterns)
    string(REPLACE "." "\\." _pattern "${_pattern}")
    string(REPLACE "*" ".*" _pattern "${_pattern}")
    string(REPLACE "?" "." _pattern "${_pattern}")
    list(APPEND _alternatives "${_pattern}")
  endforeach()
  list(JOIN _alternatives "|" _regex)
  set_property(TARGET ${name} APPEND PROPERTY QM_TEST_EXTRA_LABELS "${label}|^(${_regex})$")
endfunction()

# qm_add_plugin(Name SOURCES a.cpp ... [RESOURCES x.qrc] [LIBS lib ...] [FOLDER dir]): the plug-in
# library Plugins/<Name>.so beside the program (FOLDER: another plug-in folder, for fixtures of the
# tests), a module that exports only GetPluginComponent and links the plug-in kit; its read-only
# data, the folder <Name>Data/ beside its sources, is copied beside it as Plugins/<Name>Data/; its
# pictures are the resources of the .qrc files (their prefix /res, their names <Name>/...). Its
# tests are registered with qm_add_test in its folder as every other test, and run offline.
function(qm_add_plugin name)
  cmake_parse_arguments(QP "" "FOLDER" "SOURCES;RESOURCES;LIBS" ${ARGN})
  set(_folder ${QM_PROGRAM_DIR}/Plugins)
  if(QP_FOLDER)
    set(_folder ${QP_FOLDER})
  else()
    # A plug-in the program ships: building the program (tools/run) builds it too.
    set_property(GLOBAL APPEND PROPERTY QM_SHIPPED_PLUGINS ${name})
  endif()
  add_library(${name} MODULE ${QP_SOURCES})
  qm_target_defaults(${name})
  if(QP_RESOURCES)
    add_library(${name}_resources OBJECT ${QP_RESOURCES})
    set_target_properties(${name}_resources PROPERTIES AUTORCC ON POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(${name}_resources PRIVATE Qt6::Core)
    target_link_libraries(${name} PRIVATE ${name}_resources)
  endif()
  target_link_libraries(${name} PRIVATE qm_pluginkit ${QP_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so" LIBRARY_OUTPUT_DIRECTORY ${_folder})
  qm_module_uses_program_libraries(${name} qmpl Logger Polyglot Qt6::Core)
  qm_component_module_exports(${name} ENTRY GetPluginComponent)
  if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${name}Data)
    file(GLOB_RECURSE _data CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}Data/*)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}Data.stamp
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${_folder}/${name}Data
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/${name}Data ${_folder}/${name}Data
      COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/${name}Data.stamp
      DEPENDS ${_data}
      COMMENT "Copying ${name}Data/ beside the plug-in"
      VERBATIM)
    add_custom_target(${name}_data DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${name}Data.stamp)
    add_dependencies(${name} ${name}_data)
  endif()
endfunction()

# qm_folder_library(name source...): the static library of one folder of the tree, with our
# defaults. Includes start at the root of the tree or at Platform/ (the README says why); both
# come with qm_foundation, which every folder library uses.
function(qm_folder_library name)
  add_library(${name} STATIC ${ARGN})
  qm_target_defaults(${name})
  target_link_libraries(${name} PUBLIC qm_foundation)
endfunction()
