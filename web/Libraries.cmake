# The browser build's libraries: built by scripts/web into PELORIN_WEB_PREFIX from Debian's source
# packages, and offered under the same target and variable names as the desktop's packages.
set(PELORIN_WEB_PREFIX "$ENV{HOME}/.cache/pelorin/web/prefix" CACHE PATH "Folder of the browser build's libraries")
if(NOT EXISTS "${PELORIN_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "no browser libraries in ${PELORIN_WEB_PREFIX}: build them with scripts/web")
endif()
set(web_include "${PELORIN_WEB_PREFIX}/include")
set(web_lib "${PELORIN_WEB_PREFIX}/lib")

find_package(Threads REQUIRED)

add_library(SDL2::SDL2 INTERFACE IMPORTED)
target_include_directories(SDL2::SDL2 INTERFACE "${web_include}/SDL2")
target_link_libraries(SDL2::SDL2 INTERFACE "${web_lib}/libSDL2.a")

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm INTERFACE "${web_include}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${web_include}")

# WebGL 2 is OpenGL ES 3.0 through emscripten's GL library (linked with the flags in web/).
add_library(PkgConfig::glesv2 INTERFACE IMPORTED)

set(BULLET_INCLUDE_DIRS "${web_include}/bullet")
set(BULLET_LIBRARIES "${web_lib}/libBulletDynamics.a" "${web_lib}/libBulletCollision.a" "${web_lib}/libLinearMath.a")
set(SQLite3_INCLUDE_DIRS "${web_include}")
set(PELORIN_SQLITE "${web_lib}/libsqlite3.a")
add_library(PkgConfig::freetype INTERFACE IMPORTED)
target_include_directories(PkgConfig::freetype INTERFACE "${web_include}/freetype2")
target_link_libraries(PkgConfig::freetype INTERFACE "${web_lib}/libfreetype.a")
set(PELORIN_FREETYPE PkgConfig::freetype)
set(stb_INCLUDE_DIRS "${web_include}/stb")
set(PELORIN_STB "${web_lib}/libstb.a")
set(freetype_INCLUDE_DIRS "${web_include}/freetype2")

# Standard headers the browser toolchain lacks under their C++20 names.
include_directories(BEFORE SYSTEM "${CMAKE_CURRENT_LIST_DIR}/include")

# C++ exceptions are caught (the task layer and the boot flow rely on it), by WebAssembly's own
# exception handling: calls that may throw stay plain calls, where emscripten's JavaScript
# exceptions route each through a JavaScript trampoline (slower, and more code to compile at start).
option(PELORIN_WEB_WASM_EXCEPTIONS "Browser build: WebAssembly exception handling (else JavaScript's)" ON)
if(PELORIN_WEB_WASM_EXCEPTIONS)
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
else()
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions -sDISABLE_EXCEPTION_CATCHING=0)
endif()
