# Installs the build into a scratch prefix, moves the prefix elsewhere and runs the installed
# program headless from an unrelated working folder: it must reach the hall with every picture
# and sound found, and carry no path of the build tree.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/elsewhere ${WORK}/data)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/stage --strip
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed with ${rc}")
endif()
file(RENAME ${WORK}/stage ${WORK}/moved)
set(prefix ${WORK}/moved)

foreach(f bin/pinyin-pets share/pinyin-pets/icon/256.png share/pinyin-pets/audio/1-1.wav
          share/applications/pinyin-pets.desktop share/icons/hicolor/48x48/apps/pinyin-pets.png
          share/icons/hicolor/256x256/apps/pinyin-pets.png)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

file(STRINGS ${prefix}/bin/pinyin-pets build_paths REGEX "${BUILD}|${SOURCE}")
if(build_paths)
  list(GET build_paths 0 first)
  message(FATAL_ERROR "the installed program names a build path: ${first}")
endif()

execute_process(COMMAND ${prefix}/bin/pinyin-pets --headless --seconds 5 --trace --data-dir ${WORK}/data
                WORKING_DIRECTORY ${WORK}/elsewhere
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed program failed with ${rc}: ${err}")
endif()
if(NOT out MATCHES "scene hall")
  message(FATAL_ERROR "the installed program did not reach the hall:\n${out}")
endif()
if(out MATCHES "log missing")
  string(REGEX MATCH "log missing[^\n]*" line "${out}")
  message(FATAL_ERROR "the installed program misses its assets: ${line}")
endif()
message(STATUS "installed, moved and started: the hall with every asset")
