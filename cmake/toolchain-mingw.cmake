# Cross-builds for Windows with mingw-w64 on Debian, for the processor
# VORLACIM_MINGW_PROCESSOR (x86_64 or i686) that the including toolchain file
# names. The -posix compilers: the win32 ones have no std::thread in GCC 12,
# and the unsuffixed <processor>-w64-mingw32-g++ points to them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VORLACIM_MINGW_PROCESSOR})

set(CMAKE_C_COMPILER ${VORLACIM_MINGW_PROCESSOR}-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORLACIM_MINGW_PROCESSOR}-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER ${VORLACIM_MINGW_PROCESSOR}-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VORLACIM_MINGW_PROCESSOR}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run under wine, which scripts/test sets up headless.
find_program(VORLACIM_WINE NAMES wine wine64)
if(VORLACIM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORLACIM_WINE})
endif()
