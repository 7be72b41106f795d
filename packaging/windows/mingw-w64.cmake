# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix thread model, which
# std::thread and std::mutex need). VARELO_WINDOWS_PREFIX names the folder where Qt, libpq and
# libcurl were built for Windows (scripts/windows-bibliotecas); CMake looks for libraries and
# headers there and in MinGW's own root only, never in the Linux system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VARELO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VARELO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARELO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${VARELO_MINGW}-windres)
set(CMAKE_AR ${VARELO_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${VARELO_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT VARELO_WINDOWS_PREFIX AND DEFINED ENV{VARELO_WINDOWS_PREFIX})
  set(VARELO_WINDOWS_PREFIX $ENV{VARELO_WINDOWS_PREFIX})
endif()
# try_compile projects read the toolchain file again: hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARELO_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${VARELO_MINGW} ${VARELO_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
