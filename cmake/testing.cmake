# Test programs are Windows executables run by ctest under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR. One ctest test per program: a Wine start costs about
# half a second under emulation.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/wine-run;${CMAKE_BINARY_DIR}")

# Wine has no window manager here: while one process's window goes away, another process
# showing or closing windows at the same moment can be ended by Wine's X11 driver with an X
# BadWindow error (X_UnmapWindow). Tests whose programs show windows or message boxes
# therefore take turns; the other tests still run beside them.
function(qlm_test_shows_windows name)
  set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK qlm_windows)
endfunction()

# qlm_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [SHOWS_WINDOWS])
function(qlm_add_gtest name)
  cmake_parse_arguments(T "SHOWS_WINDOWS" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} qlm_testmain qlm_testsupport qlm_dep_gmock qlm_dep_gtest)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_SHOWS_WINDOWS)
    qlm_test_shows_windows(${name})
  endif()
endfunction()
