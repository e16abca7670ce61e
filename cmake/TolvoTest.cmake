# tolvo_add_test(NAME name SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest program; each test case becomes a CTest test with the given labels.
# Labels: "unit" (no display, runs under the sanitizers), "gui" (needs a display), "integration".
#
# TOLVO_TEST_SET picks the programs a tree builds and registers, so that no test program is compiled in a
# tree that never runs it: "unit" (the sanitizer tree), "desktop" (every other label) or "all". A program
# outside the set is still defined, out of the default build, so it can be built by name.
set(TOLVO_TEST_SET all CACHE STRING "Test programs this tree builds: all, unit or desktop")
set_property(CACHE TOLVO_TEST_SET PROPERTY STRINGS all unit desktop)
if(NOT TOLVO_TEST_SET MATCHES "^(all|unit|desktop)$")
  message(FATAL_ERROR "TOLVO_TEST_SET must be all, unit or desktop, not '${TOLVO_TEST_SET}'")
endif()

function(tolvo_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  set(in_set TRUE)
  if(TOLVO_TEST_SET STREQUAL "unit" AND NOT "unit" IN_LIST T_LABELS)
    set(in_set FALSE)
  elseif(TOLVO_TEST_SET STREQUAL "desktop" AND "unit" IN_LIST T_LABELS)
    set(in_set FALSE)
  endif()
  if(in_set)
    add_executable(${T_NAME} ${T_SOURCES})
  else()
    add_executable(${T_NAME} EXCLUDE_FROM_ALL ${T_SOURCES})
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(in_set)
    gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "TOLVO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
endfunction()
