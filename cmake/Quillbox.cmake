# Shared build helpers.
#
# qb_library(<name> [GLOB_DIRS dir...] [LINK lib...] [PUBLIC_LINK lib...])
#   A static library of every .cpp in the current folder (and the extra folders).
#   The source root is on the include path, so headers are included as "platform/rtl/StringList.h".
function(qb_library name)
  cmake_parse_arguments(ARG "" "" "GLOB_DIRS;LINK;PUBLIC_LINK" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(dir IN LISTS ARG_GLOB_DIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    return() # a folder holding only headers so far
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINK} PRIVATE ${ARG_LINK})
endfunction()

# qb_test(<label> [GUI | GUIAPP] [LINK lib...] [ENV var=value...] [RESOURCE_LOCK name])
#   One test program of every *_test.cpp in the current folder, labelled for `ctest -L <label>`.
#   RESOURCE_LOCK keeps its tests from running at the same time as other tests holding the same
#   lock (for example a fixed port).
#   Test data lies in the folder's data/ (QB_TEST_DATA), scratch files go to the build tree.
#   GUI tests get a QApplication on the offscreen platform, GUIAPP tests a QGuiApplication (fonts
#   and images without widgets); others a QCoreApplication.
function(qb_test label)
  cmake_parse_arguments(ARG "GUI;GUIAPP" "RESOURCE_LOCK" "LINK;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" exe "test_${rel}")
  add_executable(${exe} ${sources})
  if(ARG_GUI)
    target_link_libraries(${exe} PRIVATE qb_test_main_gui)
  elseif(ARG_GUIAPP)
    target_link_libraries(${exe} PRIVATE qb_test_main_guiapp)
  else()
    target_link_libraries(${exe} PRIVATE qb_test_main)
  endif()
  target_link_libraries(${exe} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock)
  target_compile_definitions(${exe} PRIVATE
    QB_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    QB_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QB_DIST_DIR="${QB_DIST_DIR}"
    QB_SCREENS_DIR="${CMAKE_BINARY_DIR}/screens")
  set(extra_properties)
  if(ARG_RESOURCE_LOCK)
    list(APPEND extra_properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/scratch)
  file(MAKE_DIRECTORY ${scratch})
  # The environment goes in front of each test command through env(1): a list-valued ENVIRONMENT
  # property does not survive the test discovery (only its first entry would be set).
  # Sanitizer builds: reports that lie wholly inside Qt or the test servers are suppressed, each
  # with its reason in the file; every report with our code on both sides still fails. A test's own
  # sanitizer options (ENV "TSAN_OPTIONS=...") are added to these.
  set(sanitizer_options)
  if(QB_SANITIZE STREQUAL "thread")
    set(sanitizer_options TSAN_OPTIONS suppressions=${PROJECT_SOURCE_DIR}/tests/tsan-suppressions.txt)
    if(ARG_GUI OR ARG_GUIAPP)
      # Qt's GUI runs threads of its own (the image-scaling pool, the system proxy lookup, X and
      # D-Bus readers) that hand work over through Qt's uninstrumented locks: only the accesses
      # made by our (instrumented) code are checked in these programs.
      set(sanitizer_options TSAN_OPTIONS
          suppressions=${PROJECT_SOURCE_DIR}/tests/tsan-suppressions.txt:ignore_noninstrumented_modules=1)
    endif()
  elseif(QB_SANITIZE STREQUAL "address")
    set(sanitizer_options LSAN_OPTIONS suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-suppressions.txt)
  endif()
  set(test_env)
  foreach(entry IN LISTS ARG_ENV)
    if(sanitizer_options AND entry MATCHES "^([A-Z]+_OPTIONS)=(.*)$")
      list(GET sanitizer_options 0 name)
      if(name STREQUAL CMAKE_MATCH_1)
        list(GET sanitizer_options 1 value)
        set(sanitizer_options ${name} "${value}:${CMAKE_MATCH_2}")
        continue()
      endif()
    endif()
    list(APPEND test_env "${entry}")
  endforeach()
  if(sanitizer_options)
    list(GET sanitizer_options 0 name)
    list(GET sanitizer_options 1 value)
    list(APPEND test_env "${name}=${value}")
  endif()
  if(QB_SANITIZE STREQUAL "address")
    list(APPEND test_env "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  set(environment env QT_QPA_PLATFORM=offscreen TZ=UTC LC_ALL=C.UTF-8 ${test_env})
  set_target_properties(${exe} PROPERTIES CROSSCOMPILING_EMULATOR "${environment}")
  # The sanitizer builds run several times slower (the thread sanitizer up to fifteen times): the
  # time-out only catches a hang, so it grows with them.
  set(timeout 300)
  if(QB_SANITIZE)
    set(timeout 1200)
  endif()
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY ${scratch}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} TIMEOUT ${timeout} ${extra_properties})
endfunction()

# qb_bench(<name> SOURCES file... LINK lib...)
#   A Google Benchmark program in build/bench/; built with the tree, run by hand (not by ctest).
function(qb_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
