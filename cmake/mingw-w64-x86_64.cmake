# Cross-builds the Windows programs on Debian with MinGW-w64 (the posix-threads compiler, whose
# C++ library has std::thread). Programs and zemt.dll are linked statically against the
# compiler's runtime, so that they need no DLL beside them but zemt.dll.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(DORVANE_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${DORVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DORVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DORVANE_MINGW_TRIPLE}-windres)
set(CMAKE_STRIP ${DORVANE_MINGW_TRIPLE}-strip CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${DORVANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# What links zlib (the fixtures' writers, a test's independent reader) carries it inside.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Tests and the programs the build runs (sample makers) run under Wine.
find_program(DORVANE_WINE NAMES wine)
if(DORVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DORVANE_WINE})
endif()
