# Helpers that keep each folder's CMakeLists.txt to its dependencies.

# qavo_expose_headers(<target> <folder>): gives <target> an include root of
# its own that holds the headers of <folder> (not of its subfolders) at their
# path from the source root ("framework/base/dynarray.h"). A target sees its
# own root and the roots of the targets it links, and nothing else, so a
# header of an undeclared or higher layer is not found.
function(qavo_expose_headers name folder)
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB stale ${root}/${folder}/*.h)
  foreach(old IN LISTS stale)
    get_filename_component(base ${old} NAME)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${folder}/${base})
      file(REMOVE ${old})
    endif()
  endforeach()
  foreach(header IN LISTS headers)
    get_filename_component(base ${header} NAME)
    if(NOT EXISTS ${root}/${folder}/${base})
      file(CREATE_LINK ${header} ${root}/${folder}/${base} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(kind ${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${name} INTERFACE ${root})
  else()
    target_include_directories(${name} PUBLIC ${root})
  endif()
  set_property(GLOBAL APPEND PROPERTY QAVO_TARGET_FOLDERS "${name}=${folder}")
endfunction()

# qavo_use_standard_pch(<target>): the C++ sources of <target> start from one
# precompiled header of the standard library headers that most sources use
# (the C++20 <algorithm> alone is some 40,000 lines), compiled once for all
# libraries. A source still includes what it uses.
function(qavo_use_standard_pch name)
  if(NOT TARGET qavo_standard_pch)
    add_library(qavo_standard_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/standardpch.cpp)
    foreach(header IN ITEMS algorithm cmath cstdint cstdio cstdlib cstring memory new span string string_view
                            utility vector)
      target_precompile_headers(qavo_standard_pch PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<${header}$<ANGLE-R>>")
    endforeach()
  endif()
  target_precompile_headers(${name} REUSE_FROM qavo_standard_pch)
endfunction()

# qavo_library_batches(<name> <folder> <sources>): in the sanitizer build a
# library is compiled in batches of 8 files (a unity build): most of a small
# file's time went to parsing and instrumenting the headers it shares with its
# neighbours. A batch is one translation unit, so the file-local names of a
# library's files (anonymous namespaces, static functions) are distinct
# within the library; a file whose names are not yet stays out of the
# batches (cmake/QavoUnitySkip.cmake), and so does a file that includes
# Xlib. The Release build compiles each file alone, which keeps every file's
# includes honest.
include(QavoUnitySkip)
function(qavo_library_batches name folder sources)
  if(NOT QAVO_SANITIZE)
    return()
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  foreach(source IN LISTS sources)
    get_filename_component(base ${source} NAME)
    # Xlib's macros (None, Status, Bool, ...) would rename what the files
    # after one that includes it in its batch declare.
    file(STRINGS ${source} xlib REGEX "^#include <X11/" LIMIT_COUNT 1)
    if("${folder}/${base}" IN_LIST QAVO_UNITY_SKIP OR xlib)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# qavo_library(<name> [DEPS targets...] [PUBLIC_LIBS libs...] [EXCLUDE files...])
# Builds every .cpp of the current folder (not of subfolders) into the static
# library <name> (an interface library when the folder has only headers).
# Headers are included by their path from the source root
# ("framework/base/dynarray.h"); the include path holds only this folder and
# the folders of DEPS.
function(qavo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
    qavo_use_standard_pch(${name})
    qavo_library_batches(${name} ${folder} "${sources}")
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
  endif()
  qavo_expose_headers(${name} ${folder})
  string(JOIN "," deps ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY QAVO_TARGET_DEPS "${name}=${deps}")
endfunction()

# qavo_use_test_headers(<target> <libs>): test programs include their own
# helpers by path from the source root ("tests/support/allocfail.h"); the
# folders of the code under test come from the libraries they link.
function(qavo_use_test_headers name libs)
  set(root ${PROJECT_BINARY_DIR}/include/tests-root)
  if(NOT EXISTS ${root}/tests)
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/tests ${root}/tests SYMBOLIC)
  endif()
  target_include_directories(${name} PRIVATE ${root})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(JOIN "," joined ${libs})
  # The program's own sources, from its folder: two programs may share one.
  get_target_property(sources ${name} SOURCES)
  set(own "")
  foreach(source IN LISTS sources)
    if(IS_ABSOLUTE ${source})
      file(RELATIVE_PATH source ${CMAKE_CURRENT_SOURCE_DIR} ${source})
    endif()
    list(APPEND own ${source})
  endforeach()
  string(JOIN "," own ${own})
  set_property(GLOBAL APPEND PROPERTY QAVO_TEST_TARGETS "${name}=${folder}=${joined}=${own}")
endfunction()

# qavo_test(<name> LIBS targets... [SHARDS n] [COST s] [ENVIRONMENT k=v...])
# Builds every .cpp of the current test folder into one GoogleTest program and
# registers it with CTest as one test, or as n tests that each run a share of
# its cases (GoogleTest's own sharding) when SHARDS is given. A program runs
# its cases in one process, so a case pays nothing for starting; each run
# writes the result of every case to test-results/<test>.xml in the build
# folder, where ./test.sh counts them and names the failed ones. COST is
# about the seconds each of its tests (each shard) runs on a free processor
# of the sanitizer build: a fresh build tree has no times of an earlier run,
# and CTest starts the tests of the largest COST first, so that no long
# program is left to run alone while the other processors stand idle.
function(qavo_test name)
  cmake_parse_arguments(ARG "" "SHARDS;COST" "LIBS;ENVIRONMENT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  qavo_use_test_headers(${name} "${ARG_LIBS}")
  qavo_test_sources(${name})
  target_compile_definitions(${name} PRIVATE
    QAVO_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    QAVO_TESTDATA="${PROJECT_SOURCE_DIR}/tests/fixtures"
    QAVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    if(ARG_SHARDS EQUAL 1)
      set(test ${name})
    else()
      set(test ${name}-${shard})
    endif()
    add_test(NAME ${test} COMMAND ${name})
    # Tests never write into the user's own settings directory.
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-settings;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard};GTEST_OUTPUT=xml:${PROJECT_BINARY_DIR}/test-results/${test}.xml;${ARG_ENVIRONMENT}"
      LABELS unit)
    if(ARG_COST)
      set_tests_properties(${test} PROPERTIES COST ${ARG_COST})
    endif()
  endforeach()
endfunction()

# qavo_test_code_options(<target>): in the sanitizer build the tests' own code
# is compiled without optimisation and without the fuzzer's coverage counters.
# The code under test keeps -O1 and the counters (the fuzz targets link the
# same libraries); the test code itself mostly sets up cases and calls into
# it, and GoogleTest's templates take two to three times longer to compile
# optimised. The precompiled header is compiled the same way, so it fits.
function(qavo_test_code_options target)
  if(QAVO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -O0 -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# qavo_test_sources(<target>): compiles the sources of a test program in
# batches (a unity build) with GoogleTest, GoogleMock and the standard headers
# that the tests use precompiled, so that the test templates are parsed once
# for all programs and instantiated once per batch, not once per file. A test
# file keeps its helpers in an anonymous namespace under names of its own,
# since it shares its batch with the files beside it. Batches of 16 files: at
# -O0 most of a batch's time goes to emitting code, and the inline functions
# and templates that its files share are emitted once per batch (a batch of
# 16 takes a fifth less than two of 8).
function(qavo_test_sources name)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  qavo_test_precompiled_headers(${name})
endfunction()

# qavo_test_precompiled_headers(<target>): the test code of <target> is
# compiled as the test programs' is, with their precompiled header; the X11
# scenario programs, whose files are compiled one by one (Xlib's macros clash
# with names of other files), use it too. The precompiled header holds no
# macro of ours: a program may define its own.
function(qavo_test_precompiled_headers name)
  if(NOT TARGET qavo_test_pch)
    add_library(qavo_test_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/testpch.cpp)
    target_link_libraries(qavo_test_pch PRIVATE GTest::gtest GTest::gmock)
    # Compiled as the programs are (position-independent executables), or
    # the header would not fit them.
    set_target_properties(qavo_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(qavo_test_pch PRIVATE -fPIE)
    target_precompile_headers(qavo_test_pch PRIVATE
      <gtest/gtest.h> <gmock/gmock.h>
      <algorithm> <cmath> <cstdint> <cstring> <filesystem> <fstream> <functional>
      <memory> <sstream> <string> <vector>)
    qavo_test_code_options(qavo_test_pch)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(qavo_test_pch PRIVATE -Wno-subobject-linkage -Wno-stringop-overflow -Wno-array-bounds
                                                   -Wno-restrict -Wno-free-nonheap-object -Wno-stringop-overread -Wno-dangling-else)
    endif()
  endif()
  target_precompile_headers(${name} REUSE_FROM qavo_test_pch)
  qavo_test_code_options(${name})
  # g++ takes the files a batch includes for headers and warns of every test
  # fixture of an anonymous namespace (-Wsubobject-linkage); each file is
  # compiled once in one batch, so nothing is duplicated. Its warnings of
  # bounds and overlaps in the string and vector copies it inlines across a
  # batch's GoogleTest code at -O3 are off for the test programs alone: the
  # test build runs every test under AddressSanitizer, which checks those
  # bounds as the copies happen. GoogleTest's checks written as the body of
  # an unbraced `if` inside a loop are not the ambiguous else g++ warns of
  # (-Wdangling-else): each check is one statement of its own. The libraries
  # and the program keep every warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage -Wno-stringop-overflow -Wno-array-bounds
                                           -Wno-restrict -Wno-free-nonheap-object -Wno-stringop-overread -Wno-dangling-else)
  endif()
endfunction()

# qavo_benchmark(<name> LIBS targets...): a Google Benchmark program, built but
# never run by CTest.
function(qavo_benchmark name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT QAVO_BENCHMARKS)
    return()
  endif()
  find_package(benchmark REQUIRED)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  qavo_use_test_headers(${name} "${ARG_LIBS}")
  # The sanitizer build only compiles them; they are timed in a Release build.
  qavo_test_code_options(${name})
  # As for the test programs: g++'s bounds warnings on inlined standard
  # string copies are false alarms here.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-stringop-overflow -Wno-array-bounds -Wno-restrict)
  endif()
endfunction()

# qavo_program_files_beside(<target> files...): copies of the files the
# program keeps beside itself in build/shell (the resource library, the font
# maps, the help file), made beside the target's program and made again
# whenever a file changes, not only when the program is linked.
function(qavo_program_files_beside target)
  set(originals "")
  set(copies "")
  foreach(file ${ARGN})
    list(APPEND originals ${PROJECT_BINARY_DIR}/shell/${file})
    list(APPEND copies ${CMAKE_CURRENT_BINARY_DIR}/${file})
  endforeach()
  add_custom_command(OUTPUT ${copies}
    COMMAND ${CMAKE_COMMAND} -E copy ${originals} ${CMAKE_CURRENT_BINARY_DIR}
    DEPENDS ${originals}
    VERBATIM)
  add_custom_target(${target}_program_files DEPENDS ${copies})
  add_dependencies(${target}_program_files resource_library help_file)
  add_dependencies(${target} ${target}_program_files)
endfunction()
