# Helpers shared by the folders' CMakeLists.txt.

set(ZQ_TEST_DATA_DIR ${CMAKE_SOURCE_DIR}/tests/data)

# zq_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per folder under tests/, run by ctest.
function(zq_add_test name)
  cmake_parse_arguments(ZT "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ZT_SOURCES})
  target_link_libraries(${name} PRIVATE ${ZT_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE ZQ_TEST_DATA="${ZQ_TEST_DATA_DIR}")
  # One ctest entry per executable: a process per test case would spend most of
  # the run starting sanitized processes.
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 900
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1")
endfunction()

# zq_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(zq_add_bench name)
  cmake_parse_arguments(ZB "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ZB_SOURCES})
  target_link_libraries(${name} PRIVATE ${ZB_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
