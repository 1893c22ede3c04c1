# The Windows bundle: Tidewell.vst3/Contents/x86_64-win/Tidewell.vst3, a DLL that exports only
# InitDll, ExitDll and GetPluginFactory and carries the editor's pictures as PNG resources.
# Included by this folder's CMakeLists.txt in place of the Linux bundle.
set(TIDEWELL_BUNDLE_DIR "${CMAKE_BINARY_DIR}/Tidewell.vst3" CACHE INTERNAL
    "The built VST3 bundle")
set(TIDEWELL_WINDOWS_MODULE "${TIDEWELL_BUNDLE_DIR}/Contents/x86_64-win/Tidewell.vst3" CACHE
    INTERNAL "The DLL inside the built bundle")

enable_language(RC)
set(resource_script "${PROJECT_SOURCE_DIR}/resources/Tidewell.rc")
file(GLOB resource_pictures CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/img/*.png")
# The script names its pictures relative to resources/.
set_source_files_properties("${resource_script}" PROPERTIES
    COMPILE_OPTIONS "-I${PROJECT_SOURCE_DIR}/resources"
    OBJECT_DEPENDS "${resource_pictures}")

add_library(Tidewell MODULE
    TidewellModuleClass.cpp
    Tidewell.def
    "${resource_script}"
)
target_link_libraries(Tidewell PRIVATE tidewell_effect tidewell_vst3_module tidewell_build_settings)
set_target_properties(Tidewell PROPERTIES
    PREFIX ""
    SUFFIX ".vst3"
    OUTPUT_NAME Tidewell
    LIBRARY_OUTPUT_DIRECTORY "${TIDEWELL_BUNDLE_DIR}/Contents/x86_64-win"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
# The runtimes go inside the DLL, so that it needs nothing beside the system's own DLLs.
target_link_options(Tidewell PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--no-undefined)

# The snapshot is drawn by tidewell-snapshot, a program of a Linux build of this project (the
# editor draws the same picture on both platforms); scripts/windows.sh builds it first.
set(TIDEWELL_SNAPSHOT_TOOL "" CACHE FILEPATH
    "tidewell-snapshot of a Linux build, which draws the bundle's editor snapshot")
if(NOT EXISTS "${TIDEWELL_SNAPSHOT_TOOL}")
    message(FATAL_ERROR "The Windows bundle's snapshot is drawn by a Linux build's "
            "tidewell-snapshot: set TIDEWELL_SNAPSHOT_TOOL to it (scripts/windows.sh does)")
endif()
set(bundle_snapshot_tool "${TIDEWELL_SNAPSHOT_TOOL}")
include(BundleResources.cmake)
