# GoogleTest from Debian's sources, built for the cross target; one CTest entry per test executable.
set(FQ_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${FQ_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(FQ_TEST_TIMEOUT 180 CACHE STRING "Seconds one test executable may run")

# The local update server (tests/fixtures/update_server) runs beside a test program through its wrapper.
find_program(FQ_PYTHON3 NAMES python3)
find_program(FQ_BASH NAMES bash)
if(NOT FQ_PYTHON3)
  set(FQ_PYTHON3 python3)  # the wrapper then reports that the server cannot start
endif()
if(NOT FQ_BASH)
  set(FQ_BASH bash)
endif()

# fq_add_gtest(<name> SOURCES ... [LIBS ...] [TIMEOUT s] [RUN_SERIAL] [NO_MAIN] [WITH_SERVER])
# Builds <name>.exe and registers it once with CTest; it runs under Wine from the bin folder. With
# WITH_SERVER the local update server is started beside it (its port in JV_TEST_SERVER_PORT).
function(fq_add_gtest name)
  cmake_parse_arguments(T "RUN_SERIAL;NO_MAIN;WITH_SERVER" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_NO_MAIN)
    target_link_libraries(${name} PRIVATE gmock gtest ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE gmock gtest_main ${T_LIBS})
  endif()
  target_compile_definitions(${name} PRIVATE FQ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(T_WITH_SERVER)
    add_test(NAME ${name}
      COMMAND ${FQ_BASH} ${CMAKE_SOURCE_DIR}/tests/fixtures/update_server/run_with_server.sh ${FQ_PYTHON3}
              ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}> --gtest_color=no
      WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${FQ_TEST_TIMEOUT})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_RUN_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# fq_add_bench(<name> SOURCES ... [LIBS ...]): a benchmark program, built but never run by ctest.
function(fq_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
endfunction()
