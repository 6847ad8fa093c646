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
  if("Qt6::Widgets" IN_LIST ARG_PUBLIC_LINK OR "Qt6::Widgets" IN_LIST ARG_LINK)
    qb_shared_precompile(${name} widgets Qt6::Widgets)
  else()
    qb_shared_precompile(${name} core Qt6::Core)
  endif()
  # GLib names a member "signals", which Qt's keyword macro would turn into an access specifier:
  # units that include GLib (GMime) must see it before any Qt header, so they compile on their own.
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.cpp$")
      file(STRINGS ${source} glib REGEX "#include <(gmime|glib)")
      if(glib)
        set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON
                                                         SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# qb_precompile(<target> <header of cmake/pch>)
#   The standard and Qt headers of the header, precompiled for the target's C++ units. A build with
#   -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON shows a unit that forgot an include of its own.
function(qb_precompile target header)
  target_precompile_headers(${target} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/pch/${header}>")
endfunction()

# qb_shared_precompile(<target> <header of cmake/pch, without .h> <Qt module>)
#   One precompiled header shared by every library of a kind: compiling it once per library cost
#   more than a tenth of a cold build. The libraries differ only in definitions the header does not use.
function(qb_shared_precompile target header module)
  if(NOT TARGET qb_pch_${header})
    add_library(qb_pch_${header} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/pch.cpp)
    target_link_libraries(qb_pch_${header} PUBLIC ${module})
    qb_precompile(qb_pch_${header} ${header}.h)
  endif()
  target_precompile_headers(${target} REUSE_FROM qb_pch_${header})
endfunction()

# qb_no_unity(<source>...)
#   Sources of the current folder compiled on their own in a unity build, because they define a
#   file-local name that another unit of the same target defines too.
function(qb_no_unity)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# qb_test(<label> [GUI | GUIAPP] [LINK lib...] [ENV var=value...] [RESOURCE_LOCK name])
#   The tests of every *_test.cpp in the current folder, labelled for `ctest -L <label>`.
#   RESOURCE_LOCK keeps its tests from running at the same time as other tests holding the same
#   lock (for example a fixed port).
#   Test data lies in the folder's data/ (QB_TEST_DATA), scratch files go to the build tree.
#   GUI tests get a QApplication on the offscreen platform, GUIAPP tests a QGuiApplication (fonts
#   and images without widgets); others a QCoreApplication.
#
#   The folder's sources compile into an object library named test_<folder> (so a folder's
#   CMakeLists.txt may add definitions, dependencies or uic paths to it), but linking a program
#   per folder cost more than compiling the tests: folders with the same label, main, environment
#   and lock share one program, made by qb_test_programs() once every folder has joined.
function(qb_test label)
  cmake_parse_arguments(ARG "GUI;GUIAPP" "RESOURCE_LOCK" "LINK;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" objects "test_${rel}")
  if(ARG_GUI)
    set(main qb_test_main_gui)
  elseif(ARG_GUIAPP)
    set(main qb_test_main_guiapp)
  else()
    set(main qb_test_main)
  endif()
  add_library(${objects} OBJECT ${sources})
  target_link_libraries(${objects} PUBLIC ${main} ${ARG_LINK} GTest::gtest GTest::gmock)
  # One precompiled header for all test folders of a kind: they differ only in definitions the
  # header does not use.
  if(NOT TARGET qb_pch_${main})
    add_library(qb_pch_${main} OBJECT ${PROJECT_SOURCE_DIR}/tests/support/program.cpp)
    target_link_libraries(qb_pch_${main} PUBLIC ${main} GTest::gtest)
    string(REPLACE "qb_test_main" "test" header ${main})
    qb_precompile(qb_pch_${main} ${header}.h)
  endif()
  target_precompile_headers(${objects} REUSE_FROM qb_pch_${main})
  target_compile_definitions(${objects} PRIVATE
    QB_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    QB_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QB_DIST_DIR="${QB_DIST_DIR}"
    QB_SCREENS_DIR="${CMAKE_BINARY_DIR}/screens")

  # The program: one per label, main, environment and lock.
  set(key "${label}|${main}|${ARG_ENV}|${ARG_RESOURCE_LOCK}")
  string(MD5 id "${key}")
  string(SUBSTRING ${id} 0 10 id)
  get_property(groups GLOBAL PROPERTY QB_TEST_GROUPS)
  if(NOT id IN_LIST groups)
    set_property(GLOBAL APPEND PROPERTY QB_TEST_GROUPS ${id})
    set_property(GLOBAL PROPERTY QB_TEST_${id}_LABEL ${label})
    set_property(GLOBAL PROPERTY QB_TEST_${id}_MAIN ${main})
    set_property(GLOBAL PROPERTY QB_TEST_${id}_ENV "${ARG_ENV}")
    set_property(GLOBAL PROPERTY QB_TEST_${id}_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
  set_property(GLOBAL APPEND PROPERTY QB_TEST_${id}_OBJECTS ${objects})
endfunction()

# Makes the test programs of the folders gathered by qb_test: <label>_tests[_gui|_guiapp][_<n>].
function(qb_test_programs)
  get_property(groups GLOBAL PROPERTY QB_TEST_GROUPS)
  set(taken)
  foreach(id IN LISTS groups)
    get_property(label GLOBAL PROPERTY QB_TEST_${id}_LABEL)
    get_property(main GLOBAL PROPERTY QB_TEST_${id}_MAIN)
    get_property(env GLOBAL PROPERTY QB_TEST_${id}_ENV)
    get_property(lock GLOBAL PROPERTY QB_TEST_${id}_LOCK)
    get_property(objects GLOBAL PROPERTY QB_TEST_${id}_OBJECTS)
    string(REPLACE "qb_test_main" "${label}_tests" exe ${main})
    set(base ${exe})
    set(n 2)
    while(exe IN_LIST taken)
      set(exe ${base}_${n})
      math(EXPR n "${n} + 1")
    endwhile()
    list(APPEND taken ${exe})
    # Linked directly, an object library puts its objects into the program; the program itself
    # needs one source of its own.
    add_executable(${exe} ${PROJECT_SOURCE_DIR}/tests/support/program.cpp)
    target_link_libraries(${exe} PRIVATE ${objects})
    set_target_properties(${exe} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    _qb_test_register(${exe} ${label} "${main}" "${env}" "${lock}")
  endforeach()
endfunction()

function(_qb_test_register exe label main env lock)
  set(ARG_ENV ${env})
  set(ARG_RESOURCE_LOCK ${lock})
  set(extra_properties)
  if(ARG_RESOURCE_LOCK)
    list(APPEND extra_properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/scratch/${exe})
  file(MAKE_DIRECTORY ${scratch})
  # The environment goes in front of each test command through env(1): a list-valued ENVIRONMENT
  # property does not survive the test discovery (only its first entry would be set).
  # Sanitizer builds: reports that lie wholly inside Qt or the test servers are suppressed, each
  # with its reason in the file; every report with our code on both sides still fails. A test's own
  # sanitizer options (ENV "TSAN_OPTIONS=...") are added to these.
  set(sanitizer_options)
  if(QB_SANITIZE STREQUAL "thread")
    set(sanitizer_options TSAN_OPTIONS suppressions=${PROJECT_SOURCE_DIR}/tests/tsan-suppressions.txt)
    if(NOT main STREQUAL "qb_test_main")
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
  # -u QB_ALERTER_PORT: an alerter port set in the shell is no business of the tests.
  set(environment env -u QB_ALERTER_PORT QT_QPA_PLATFORM=offscreen TZ=UTC LC_ALL=C.UTF-8 ${test_env})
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
  # One main for every bench (bench/BenchMain.cpp), compiled once.
  if(NOT TARGET qb_bench_main)
    add_library(qb_bench_main OBJECT ${PROJECT_SOURCE_DIR}/bench/BenchMain.cpp)
    target_include_directories(qb_bench_main PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(qb_bench_main PUBLIC benchmark::benchmark Qt6::Widgets)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} qb_bench_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
