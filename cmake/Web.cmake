# The browser build (emscripten): the app as a page with its data, and the unit suite for node.
# Run through ./web.sh, which builds the libraries into a prefix first (PP_WEB_DEPS) and the
# assets natively (PP_WEB_DATA: the folder the page's data is packed from).
set(PP_WEB_DEPS "" CACHE PATH "Prefix with the libraries built for the browser")
set(PP_WEB_DATA "" CACHE PATH "Folder whose contents become the page's data")
list(PREPEND CMAKE_PREFIX_PATH ${PP_WEB_DEPS})
list(PREPEND CMAKE_FIND_ROOT_PATH ${PP_WEB_DEPS})

# Static builds of the SDL add-ons write no pkg-config files: their CMake packages instead.
find_package(SDL2 CONFIG REQUIRED)
# SDL2_image reads PNG and JPEG through its built-in stb_image, yet its package asks for the
# libraries; these empty targets answer that.
add_library(JPEG::JPEG INTERFACE IMPORTED)
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(GTest CONFIG REQUIRED)
set(OPENSSL_ROOT_DIR ${PP_WEB_DEPS})
set(OPENSSL_USE_STATIC_LIBS TRUE)
find_package(OpenSSL REQUIRED)
find_package(Freetype REQUIRED)
# aubio (web/deps.sh builds its analysis library alone), under the native build's target name.
add_library(PkgConfig::AUBIO STATIC IMPORTED)
set_target_properties(PkgConfig::AUBIO PROPERTIES IMPORTED_LOCATION ${PP_WEB_DEPS}/lib/libaubio.a
                      INTERFACE_INCLUDE_DIRECTORIES ${PP_WEB_DEPS}/include)

# The same target name the native build takes from pkg-config.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2_ttf::SDL2_ttf-static
                      SDL2_mixer::SDL2_mixer-static SDL2_image::SDL2_image-static
                      SDL2::SDL2-static Freetype::Freetype)

# Emscripten puts its own old SDL headers on the system path; the SDL 2 headers go first.
add_compile_options(-I${PP_WEB_DEPS}/include/SDL2)
# The native build holds the line on warnings; here another compiler's warnings are shown but
# do not stop the page.
add_compile_options(-Wno-error)

# C++ exceptions, so that bad content and damaged saves are refused rather than aborting.
# The library's coroutines are still the experimental ones (engine/Portability.h).
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728)

include(cmake/BuildConfig.cmake)
set(PP_ASSET_DIR /assets)

file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS engine/*.cpp)
add_library(ppengine STATIC ${ENGINE_SOURCES})
target_include_directories(ppengine PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(ppengine PUBLIC PkgConfig::SDL2 PkgConfig::AUBIO OpenSSL::Crypto nlohmann_json::nlohmann_json)
target_compile_definitions(ppengine PRIVATE PP_INSTALLED_ASSET_DIR="${PP_ASSET_DIR}")

include(cmake/Layers.cmake)

# The page: the app, its data packed beside it, the data folder on IndexedDB. SDL's audio and
# timer code calls two of emscripten's JavaScript helpers, which are linked in by name. ASYNCIFY lets the
# frame loop hand each frame back to the browser, and a store's fsync wait for IndexedDB when the
# page's journal cannot keep the change at once (web/page.js: emscripten's fd_sync writes the
# mount back).
set(PP_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
add_executable(pinyin-pets app/main.cpp)
target_link_libraries(pinyin-pets PRIVATE ppgame)
target_link_options(pinyin-pets PRIVATE
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=131072 -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1
    "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','ENV','addRunDependency','removeRunDependency']"
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PP_WEB_DIR}/library_funcs.json
    -lidbfs.js --preload-file ${PP_WEB_DATA}@/)
set_target_properties(pinyin-pets PROPERTIES SUFFIX ".js")
# The page around it is put together by web/site.py.

# The unit suite under node, reading the source and build folders as they are on disk.
file(GLOB_RECURSE TEST_SOURCES CONFIGURE_DEPENDS tests/*.cpp)
# As natively: of tests/fuzz only the shared targets, which the replay tests call.
list(FILTER TEST_SOURCES EXCLUDE REGEX "/tests/fuzz/")
list(APPEND TEST_SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cpp)
add_executable(pp_tests ${TEST_SOURCES})
target_link_libraries(pp_tests PRIVATE ppgame GTest::gtest GTest::gtest_main GTest::gmock)
target_compile_definitions(pp_tests PRIVATE PP_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                           PP_BINARY_DIR="${PP_WEB_NATIVE_BUILD}"
                           PP_DEFAULT_ASSET_DIR="${PP_WEB_NATIVE_BUILD}/assets")
# The tests use the standard library as the native build has it; the header fills the gaps.
target_compile_options(pp_tests PRIVATE -include ${CMAKE_SOURCE_DIR}/engine/Portability.h)
target_link_options(pp_tests PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sTOTAL_STACK=5242880)
