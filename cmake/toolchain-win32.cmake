# 32-bit Windows (i686-w64-mingw32-g++-posix).
set(VORLACIM_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
