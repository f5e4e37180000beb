# pagelift_add_test(NAME n SOURCES ... LIBS ... LABEL unit|integration|e2e)
#
# Every test is a GoogleTest executable registered with CTest and labelled by
# kind, so `ctest -L unit` runs the fast ones alone. Unit tests are collected
# into the `unit_tests` target that the sanitizer build compiles; integration
# and e2e tests (devserver, real sockets, GL) are left out of that build.
include(GoogleTest)

function(pagelift_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(PAGELIFT_UNIT_ONLY AND NOT T_LABEL STREQUAL "unit")
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} pagelift_testsupport GTest::gtest_main GTest::gmock)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${T_LABEL} TIMEOUT 300
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_property(GLOBAL APPEND PROPERTY PAGELIFT_TESTS_${T_LABEL} ${T_NAME})
endfunction()

# pagelift_add_fuzz_target(NAME n SOURCES ... LIBS ... CORPUS dir)
#
# A fuzz target defines LLVMFuzzerTestOneInput. Its committed corpus is replayed
# as an ordinary unit test; with PAGELIFT_FUZZ (a clang build) the same source
# also becomes a libFuzzer binary named n_fuzzer.
function(pagelift_add_fuzz_target)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(PAGELIFT_FUZZ)
    add_executable(${F_NAME}_fuzzer ${F_SOURCES})
    target_compile_options(${F_NAME}_fuzzer PRIVATE -fsanitize=fuzzer,address)
    target_link_options(${F_NAME}_fuzzer PRIVATE -fsanitize=fuzzer,address)
    target_link_libraries(${F_NAME}_fuzzer PRIVATE ${F_LIBS})
    return()
  endif()
  add_executable(${F_NAME}_replay ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzReplayMain.cpp)
  target_link_libraries(${F_NAME}_replay PRIVATE ${F_LIBS})
  add_test(NAME ${F_NAME}_corpus COMMAND ${F_NAME}_replay ${F_CORPUS})
  set_tests_properties(${F_NAME}_corpus PROPERTIES LABELS unit TIMEOUT 300)
  set_property(GLOBAL APPEND PROPERTY PAGELIFT_TESTS_unit ${F_NAME}_replay)
endfunction()

# Adds every immediate subfolder of `dir` that has a CMakeLists.txt, so that a
# new module or test folder needs no edit of its parent.
function(pagelift_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# `unit_tests` builds the unit tests alone; `all_tests` builds every test and,
# through their dependencies, the tools and files they run, but no benchmark
# or tool that no test runs (what CI builds).
function(pagelift_finish_tests)
  get_property(unit GLOBAL PROPERTY PAGELIFT_TESTS_unit)
  get_property(integration GLOBAL PROPERTY PAGELIFT_TESTS_integration)
  get_property(e2e GLOBAL PROPERTY PAGELIFT_TESTS_e2e)
  add_custom_target(unit_tests DEPENDS ${unit})
  add_custom_target(all_tests DEPENDS ${unit} ${integration} ${e2e})
endfunction()
