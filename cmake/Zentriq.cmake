# Helpers shared by the folders' CMakeLists.txt.

set(ZQ_TEST_DATA_DIR ${CMAKE_SOURCE_DIR}/tests/data)

# The test programs find the tree's folders through string macros: ZQ_TEST_DATA
# and those a folder's CMakeLists.txt adds ("${CMAKE_SOURCE_DIR}/..."). Written
# out in a compile command, such a path makes each compile of a test differ from
# the same compile in another clone of the tree, and the compiler cache could
# serve none of them. Once every folder is read, the paths under the source and
# the build tree are given instead as ZQ_SOURCE_TOP "/..." and
# ZQ_BINARY_TOP "/...", the two macros of a header that differs between
# clones. Only the test sources that read a path, themselves or through a
# header of tests/ they include, are given that header (and a source that
# takes a path in some other way fails to compile, naming the macro); the
# compiler cache serves the others to every clone.
set(ZQ_TEST_TOPS ${CMAKE_BINARY_DIR}/zq_test_tops.h)
file(CONFIGURE OUTPUT ${ZQ_TEST_TOPS} CONTENT
     "#define ZQ_SOURCE_TOP \"${CMAKE_SOURCE_DIR}\"\n#define ZQ_BINARY_TOP \"${CMAKE_BINARY_DIR}\"\n")

# Sets <out> to whether <file>, or a file of tests/ or of the build tree that
# it includes ("..."), however deep, names one of the macros matched by
# <pattern>. A file not found (a source still to be generated) counts as one
# that does.
function(zq_reads_test_paths file pattern out)
  set(todo ${file})
  set(seen "")
  while(todo)
    list(POP_FRONT todo f)
    if(f IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${f})
    if(NOT EXISTS ${f})
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
    get_property(scanned GLOBAL PROPERTY "ZQ_SCAN_READS:${f}" SET)
    if(NOT scanned)
      file(STRINGS ${f} lines REGEX "${pattern}|^[ \t]*#[ \t]*include[ \t]*\"")
      set(reads OFF)
      set(includes "")
      get_filename_component(here ${f} DIRECTORY)
      foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
          set(name ${CMAKE_MATCH_1})
          foreach(base ${here} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
            if(EXISTS ${base}/${name})
              cmake_path(SET inc NORMALIZE ${base}/${name})
              if(inc MATCHES "^${CMAKE_SOURCE_DIR}/tests/" OR inc MATCHES "^${CMAKE_BINARY_DIR}/")
                list(APPEND includes ${inc})
              endif()
              break()
            endif()
          endforeach()
        elseif(line MATCHES "${pattern}")
          set(reads ON)
        endif()
      endforeach()
      set_property(GLOBAL PROPERTY "ZQ_SCAN_READS:${f}" ${reads})
      set_property(GLOBAL PROPERTY "ZQ_SCAN_INCLUDES:${f}" "${includes}")
    endif()
    get_property(reads GLOBAL PROPERTY "ZQ_SCAN_READS:${f}")
    if(reads)
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
    get_property(includes GLOBAL PROPERTY "ZQ_SCAN_INCLUDES:${f}")
    list(APPEND todo ${includes})
  endwhile()
  set(${out} OFF PARENT_SCOPE)
endfunction()

function(zq_relative_test_paths)
  get_property(targets GLOBAL PROPERTY ZQ_TEST_TARGETS)
  set(names ZQ_TEST_DATA ZQ_SOURCE_TOP ZQ_BINARY_TOP)
  foreach(target ${targets})
    get_target_property(defs ${target} COMPILE_DEFINITIONS)
    set(out "")
    foreach(def ${defs})
      if(def MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=\"(.*)\"$")
        set(name ${CMAKE_MATCH_1})
        set(value ${CMAKE_MATCH_2})
        foreach(top BINARY SOURCE)
          string(FIND "${value}" "${CMAKE_${top}_DIR}" at)
          if(NOT at EQUAL 0)
            continue()
          endif()
          string(LENGTH "${CMAKE_${top}_DIR}" n)
          string(SUBSTRING "${value}" ${n} -1 rest)
          if(rest STREQUAL "" OR rest MATCHES "^/")
            set(def "${name}=ZQ_${top}_TOP \"${rest}\"")
            list(APPEND names ${name})
            break()
          endif()
        endforeach()
      endif()
      list(APPEND out "${def}")
    endforeach()
    set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${out}")
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(JOIN names "|" pattern)
  set(pattern "(^|[^A-Za-z0-9_])(${pattern})([^A-Za-z0-9_]|$)")
  get_property(pch GLOBAL PROPERTY ZQ_TEST_PCH)
  foreach(target ${targets})
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    list(TRANSFORM sources PREPEND ${dir}/ REGEX "^[^/]")
    # Each source waits for the precompiled header (zq_test_pch below).
    set_source_files_properties(${sources} TARGET_DIRECTORY ${target}
                                PROPERTIES OBJECT_DEPENDS ${pch}.gch)
    foreach(source ${sources})
      cmake_path(SET source NORMALIZE ${source})
      zq_reads_test_paths(${source} "${pattern}" reads)
      if(reads)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                    PROPERTIES COMPILE_OPTIONS "-include;${ZQ_TEST_TOPS}")
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zq_relative_test_paths)

# GoogleTest's header, precompiled once for every test program: parsing it
# took a fifth of a test source's compile. One header serves them all (one of
# its own for each program would cost 6 s and 100 MB each); it is compiled as
# the test programs' sources are (position independent executable code), so
# that each may use it. A test source reads it first, before the header of the
# path macros: GCC takes a precompiled header only as the first one read.
function(zq_test_pch)
  if(TARGET zq_test_pch)
    return()
  endif()
  add_library(zq_test_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/test_pch.cpp)
  set_target_properties(zq_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(zq_test_pch PRIVATE -fPIE)
  target_link_libraries(zq_test_pch PRIVATE GTest::gtest)
  target_precompile_headers(zq_test_pch PRIVATE <gtest/gtest.h>)
  set_property(GLOBAL PROPERTY ZQ_TEST_PCH
               ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/zq_test_pch.dir/cmake_pch.hxx)
endfunction()

# The test programs that run longest on a machine of two cores, with their
# seconds there. ctest starts the costliest first, so that a parallel run ends
# on short programs instead of waiting for a long one started last; after a
# run it keeps its own figures in the build tree, and these serve a fresh one.
set(ZQ_TEST_COSTS
  interchange_export_tests=116 interchange_import_tests=74 soak_tests=62
  interchange_pml_tests=59 report_dialogs_tests=56 report_tally_tests=51
  editing_tests=34 scenario_tests=30 report_rptondlg_tests=28 roundtrip_tests=19
  interchange_xml_tests=16 progress_tests=16)

# zq_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per folder under tests/, run by ctest.
function(zq_add_test name)
  cmake_parse_arguments(ZT "" "" "SOURCES;LIBS" ${ARGN})
  zq_test_pch()
  add_executable(${name} ${ZT_SOURCES})
  get_property(pch GLOBAL PROPERTY ZQ_TEST_PCH)
  target_compile_options(${name} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Winvalid-pch -include ${pch}>")
  add_dependencies(${name} zq_test_pch)
  target_link_libraries(${name} PRIVATE ${ZT_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE ZQ_TEST_DATA="${ZQ_TEST_DATA_DIR}")
  set_property(GLOBAL APPEND PROPERTY ZQ_TEST_TARGETS ${name})
  # One ctest entry per executable: a process per test case would spend most of
  # the run starting sanitized processes.
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 900
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1")
  foreach(cost ${ZQ_TEST_COSTS})
    if(cost MATCHES "^${name}=(.+)$")
      set_tests_properties(${name} PROPERTIES COST ${CMAKE_MATCH_1})
    endif()
  endforeach()
endfunction()

# zq_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(zq_add_bench name)
  cmake_parse_arguments(ZB "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ZB_SOURCES})
  target_link_libraries(${name} PRIVATE ${ZB_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
