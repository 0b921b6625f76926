# Cross-builds the kiosk for 64-bit Windows with Debian's MinGW-w64 (the posix thread model,
# which has std::thread), against the libraries `scripts/bundled-libraries windows` builds.
# Pass its prefix as KIOSK_WINDOWS_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(KIOSK_WINDOWS_PREFIX "" CACHE PATH "The prefix scripts/bundled-libraries windows printed")
set(CMAKE_FIND_ROOT_PATH ${KIOSK_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads only the Windows libraries' files. CMake reads this file again for its
# compiler checks, without the cache: those must not undo it.
if(KIOSK_WINDOWS_PREFIX)
    set(ENV{PKG_CONFIG_LIBDIR} ${KIOSK_WINDOWS_PREFIX}/lib/pkgconfig)
    set(ENV{PKG_CONFIG_PATH} "")
endif()
