# The app's folders as libraries that stand on each other: each folder names the folders it
# may include from, links their libraries, and cmake/CheckLayers.cmake (run by every build
# and by the suite) fails on an include that runs any other way. Expects ppengine to exist.

set(PP_LAYER_RULES ${CMAKE_BINARY_DIR}/layers.txt)
file(WRITE ${PP_LAYER_RULES} "")
set(PP_LAYER_FILES "")

# pp_layer(<folder> [DEPENDS <folder>...] [EXCLUDE <file>...]): the folder's static library
# pp<name> (name: the folder's last part) from its .cpp files, linked to the libraries of the
# folders it stands on. A folder with no sources yet gets an interface library.
function(pp_layer dir)
  cmake_parse_arguments(L "" "" "DEPENDS;EXCLUDE" ${ARGN})
  get_filename_component(name ${dir} NAME)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  foreach(excluded ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${dir}/${excluded})
  endforeach()
  set(libs "")
  foreach(dep ${L_DEPENDS})
    get_filename_component(dep_name ${dep} NAME)
    list(APPEND libs pp${dep_name})
  endforeach()
  if(NOT TARGET pp${name})
    if(sources)
      add_library(pp${name} STATIC ${sources})
      target_link_libraries(pp${name} PUBLIC ${libs})
    else()
      add_library(pp${name} INTERFACE)
      target_link_libraries(pp${name} INTERFACE ${libs})
    endif()
  endif()
  string(REPLACE ";" " " deps "${L_DEPENDS}")
  file(APPEND ${PP_LAYER_RULES} "${dir}: ${deps}\n")
  set(PP_LAYER_FILES ${PP_LAYER_FILES} ${sources} ${headers} PARENT_SCOPE)
endfunction()

# Bottom to top. A screen never includes another screen: app/ wires them together.
set(PP_SCREEN_BASE game/widgets game/core game/save game/content engine)
pp_layer(engine)
pp_layer(game/content DEPENDS engine)
pp_layer(game/save DEPENDS game/content engine)
pp_layer(game/core DEPENDS game/save game/content engine)
pp_layer(game/widgets DEPENDS game/core game/save game/content engine)
pp_layer(game/hall DEPENDS ${PP_SCREEN_BASE})
pp_layer(game/learning DEPENDS ${PP_SCREEN_BASE})
pp_layer(game/exam DEPENDS ${PP_SCREEN_BASE})
pp_layer(game/pets DEPENDS ${PP_SCREEN_BASE})
pp_layer(game/parents DEPENDS ${PP_SCREEN_BASE})
pp_layer(game/practice DEPENDS ${PP_SCREEN_BASE})
pp_layer(app EXCLUDE main.cpp
         DEPENDS game/hall game/learning game/exam game/pets game/parents game/practice
                 ${PP_SCREEN_BASE})

# Everything the app is made of, for the programs beside it (the suite, benchmarks, fuzzers).
add_library(ppgame INTERFACE)
target_link_libraries(ppgame INTERFACE ppapp)

# The include check: before anything compiles, again whenever a source changes.
set(PP_LAYER_CHECK ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DRULES=${PP_LAYER_RULES}
    -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/layers.stamp
                   COMMAND ${PP_LAYER_CHECK}
                   COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/layers.stamp
                   DEPENDS ${PP_LAYER_FILES} ${PP_LAYER_RULES}
                           ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
                   COMMENT "Checking that every include runs down the layers" VERBATIM)
add_custom_target(layers ALL DEPENDS ${CMAKE_BINARY_DIR}/layers.stamp)
add_dependencies(ppengine layers)
