# tolvo_add_test(NAME name SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest program; each test case becomes a CTest test with the given labels.
# Labels: "unit" (no display, runs under the sanitizers), "gui" (needs a display), "integration".
function(tolvo_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "TOLVO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
