# Outside code, all from Debian's packages (scripts/packages.txt).

# KissFFT: only the header-only C++ template, in double precision, for the kernel derivation
# tool and the analysis tests' spectral copy (the engine reads its notes without an FFT).
find_path(KISSFFT_INCLUDE_DIR kissfft.hh PATH_SUFFIXES kissfft REQUIRED)
add_library(kissfft_header INTERFACE)
target_include_directories(kissfft_header SYSTEM INTERFACE ${KISSFFT_INCLUDE_DIR})

find_package(PkgConfig REQUIRED)
if(NOT WIN32)
    pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
    # The LV2 headers for the LV2 adapter; lilv to host the built bundle in the tests.
    pkg_check_modules(LV2 REQUIRED IMPORTED_TARGET lv2)
    if(TIDEWELL_BUILD_TESTS)
        pkg_check_modules(LILV REQUIRED IMPORTED_TARGET lilv-0)
    endif()
endif()

if(TIDEWELL_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(TIDEWELL_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()
