# Helpers that keep each folder's CMakeLists.txt to its dependencies.

# qavo_library(<name> [DEPS targets...] [PUBLIC_LIBS libs...] [EXCLUDE files...])
# Builds every .cpp of the current folder (not of subfolders) into the static
# library <name>. Headers are included by their path from the source root
# ("framework/dynarray.h").
function(qavo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
endfunction()

# qavo_test(<name> LIBS targets... [ENVIRONMENT k=v...] [WRAPPER cmd...])
# Builds every .cpp of the current test folder into one GoogleTest program and
# registers its tests with CTest, one CTest test per TEST().
function(qavo_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;ENVIRONMENT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QAVO_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    QAVO_TESTDATA="${PROJECT_SOURCE_DIR}/tests/fixtures"
    QAVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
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
endfunction()
