# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix thread model). The libraries
# that Debian has no MinGW build of (curl, libxlsxwriter, GoogleTest) come from
# scripts/setup-windows, in STREVO_WINDOWS_PREFIX (default /opt/strevo-mingw).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(STREVO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${STREVO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${STREVO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${STREVO_MINGW_TRIPLE}-windres)
set(CMAKE_ASM_COMPILER ${STREVO_MINGW_TRIPLE}-gcc-posix)

if(DEFINED ENV{STREVO_WINDOWS_PREFIX})
  set(STREVO_WINDOWS_PREFIX $ENV{STREVO_WINDOWS_PREFIX})
else()
  set(STREVO_WINDOWS_PREFIX /opt/strevo-mingw)
endif()

set(CMAKE_FIND_ROOT_PATH ${STREVO_WINDOWS_PREFIX} /usr/${STREVO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows ships no MinGW runtime: everything, the C++ runtime and winpthreads included,
# goes into each .exe and .dll.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test executables run under Wine, in a Wine prefix of this build tree. A project that only
# builds (the dependencies in scripts/setup-windows) passes an empty emulator.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine-prefix)
endif()
