# Run at every build (cmake -P): fails when a file outside the main window includes it.
# Libraries depend downwards only; what a lower window needs of the main window is an interface
# below it (platform/ui, core/tree), implemented above. The programs above the main window
# (feedhandoff) and tests may include it.
if(NOT DEFINED QB_SOURCE_DIR)
  message(FATAL_ERROR "CheckLayout.cmake needs -DQB_SOURCE_DIR=<source root>")
endif()
set(offenders)
foreach(folder platform core feeds reader htmldoc htmledit publishing alerter tools)
  file(GLOB_RECURSE files "${QB_SOURCE_DIR}/${folder}/*.h" "${QB_SOURCE_DIR}/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]mainwindow/")
    if(hits)
      file(RELATIVE_PATH relative "${QB_SOURCE_DIR}" "${file}")
      list(APPEND offenders "${relative}")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " listed)
  message(FATAL_ERROR "These files lie below the main window but include it; declare what they need "
                      "in a library below (platform/ui, core/tree) instead:\n  ${listed}")
endif()
