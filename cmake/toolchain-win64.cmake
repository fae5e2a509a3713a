# 64-bit Windows (x86_64-w64-mingw32-g++-posix).
set(VORLACIM_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
