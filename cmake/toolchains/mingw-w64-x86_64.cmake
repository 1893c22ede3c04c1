# Cross build of the Windows 64-bit module with Debian's MinGW-w64 (POSIX threads flavour).
# scripts/windows.sh passes TIDEWELL_WINDOWS_DEPS to point at the libraries it builds for the
# target (libpng, GoogleTest); zlib and the runtimes come from Debian's MinGW packages.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)
set(CMAKE_AR ${mingw_triplet}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${mingw_triplet}-gcc-ranlib-posix CACHE FILEPATH "Ranlib")

# Libraries and headers for the target only: the MinGW sysroot and our own prefix, never the
# Linux system folders. Programs (code generators, pkg-config) still come from the build host.
set(TIDEWELL_WINDOWS_DEPS "" CACHE PATH "Prefix of the libraries built for the Windows target")
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
if(TIDEWELL_WINDOWS_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TIDEWELL_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives first, so that nothing beside the system's own DLLs is needed at run time.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .dll.a .lib)

# The C, C++ and threads runtimes linked into every binary.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Executables built here run under Wine (ctest and test discovery use this).
set(CMAKE_CROSSCOMPILING_EMULATOR wine CACHE STRING "Runs target programs on the build host")
