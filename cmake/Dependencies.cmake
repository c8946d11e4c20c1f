# Every dependency comes from Debian's packages; scripts/deps.sh installs them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json REQUIRED)

# Bullet's CMake config is broken on Debian; pkg-config is reliable.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# Recast/Detour ship neither a CMake config nor a pkg-config file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(_lib Recast Detour DetourCrowd)
  find_library(RECAST_${_lib}_LIBRARY ${_lib} REQUIRED)
endforeach()
add_library(recast_navigation INTERFACE)
target_include_directories(recast_navigation SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(recast_navigation INTERFACE
  ${RECAST_DetourCrowd_LIBRARY} ${RECAST_Detour_LIBRARY} ${RECAST_Recast_LIBRARY})

# stb: PNG reading and writing (the generator, textures, screenshots).
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# glTF 2.0 models (Debian ships it as a shared library built on nlohmann-json and stb).
find_package(TinyGLTF CONFIG REQUIRED)

# The game's allocator (see app/CMakeLists.txt); sanitizer builds keep the C library's, which the
# sanitizers replace with their own.
if(NOT GW_SANITIZE)
  find_package(mimalloc 2.0 CONFIG REQUIRED)
endif()

if(GW_BUILD_WINDOW)
  find_package(SDL2 CONFIG REQUIRED)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
  pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
  pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
endif()

if(GW_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
endif()
if(GW_BUILD_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()
