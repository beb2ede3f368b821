# Helpers shared by every folder's CMakeLists.

# Version text embedded into every module so that TFileVersionInfo can read it back from the file.
set(LW_VERSION_TEXT "${PROJECT_VERSION}")

# lw_add_test(<name> [NO_DISPLAY] [PRECOMPILE <headers...>] <libraries...>), called from
# tests/<name>/CMakeLists.txt: one test executable per subsystem, made of every .cpp of that folder,
# registered with CTest, built with the tests' shared precompiled header (or, given PRECOMPILE, one
# of its own holding those headers too). Each case runs
# in a process of its own, on a virtual display (Xvfb) of its own that the test main starts, so that
# widget and GL tests have a display and no test can take another's focus. Model tests that open
# no window say NO_DISPLAY and run on Qt's offscreen platform, which costs nothing to start.
function(lw_add_test name)
  cmake_parse_arguments(_arg "NO_DISPLAY" "" "PRECOMPILE" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(test_${name} ${_src})
  target_link_libraries(test_${name} PRIVATE ${_arg_UNPARSED_ARGUMENTS} lw_testsupport GTest::gtest GTest::gmock)
  set_target_properties(test_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # GCC 12 warns falsely (array-bounds, stringop-overflow and -overread, restrict: all inside
  # libstdc++'s string concatenation) on test code that joins paths and names with operator+,
  # depending on what the precompiled header lets it inline. The program's own code keeps them.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(test_${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
  endif()
  if(_arg_PRECOMPILE)
    target_precompile_headers(test_${name} PRIVATE ${LW_TEST_PRECOMPILED} ${_arg_PRECOMPILE})
  else()
    target_precompile_headers(test_${name} REUSE_FROM lw_testsupport)
  endif()
  if(_arg_NO_DISPLAY)
    set(_display "LW_TEST_DISPLAY=set:none")
  else()
    set(_display "LW_TEST_DISPLAY=set:own")
  endif()
  gtest_discover_tests(test_${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES ENVIRONMENT "LW_RUNTIME_DIR=${LW_RUNTIME_DIR}" ENVIRONMENT_MODIFICATION "${_display}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# lw_add_bench(<name> <libraries...>), called from bench/<name>/CMakeLists.txt: one benchmark
# executable per subsystem.
function(lw_add_bench name)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(bench_${name} ${_src})
  target_link_libraries(bench_${name} PRIVATE ${ARGN} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# lw_add_plugin(<name> <sources...>): a plug-in module <name>.kpi in Plugins/ beside the program,
# with hidden visibility so that units built into several modules never clash. What a module takes
# from the foundation library stays inside it too: neither exported nor replaced by the program's
# own copy. (The platform layer is left shared, so that a module's message boxes and dialogs go
# through the program's dialog service.)
function(lw_add_plugin name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".kpi"
    LIBRARY_OUTPUT_DIRECTORY ${LW_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,liblw_foundation.a)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt, so that new
# subsystems and plug-ins join the build without editing a shared list.
function(lw_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child ${_children})
    if(IS_DIRECTORY ${_child} AND EXISTS ${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endfunction()
