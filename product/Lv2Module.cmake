# The LV2 bundle: Tidewell.lv2/ with the shared object (the plug-in and its X11 editor),
# manifest.ttl, Tidewell.ttl and presets.ttl, written at build time by tidewell-lv2-ttl from the
# effect's own parameter records and factory presets.
set(TIDEWELL_LV2_URI "https://quenmark.example/tidewell/lv2" CACHE INTERNAL
    "The plug-in's URI, its identity in LV2 hosts and their projects")
set(TIDEWELL_LV2_MONO_URI "${TIDEWELL_LV2_URI}/mono" CACHE INTERNAL
    "The URI of the same plug-in with one audio input")
add_library(tidewell_lv2_class STATIC TidewellLv2Class.cpp)
target_link_libraries(tidewell_lv2_class PUBLIC tidewell_effect tidewell_lv2)
target_compile_definitions(tidewell_lv2_class PRIVATE TIDEWELL_LV2_URI="${TIDEWELL_LV2_URI}"
                           TIDEWELL_LV2_MONO_URI="${TIDEWELL_LV2_MONO_URI}")

# In a folder of its own, so that a host's LV2_PATH can name it and find this bundle alone.
set(TIDEWELL_LV2_BUNDLE_DIR "${CMAKE_BINARY_DIR}/lv2-bundles/Tidewell.lv2" CACHE INTERNAL
    "The built LV2 bundle")
set(lv2_bundle "${TIDEWELL_LV2_BUNDLE_DIR}")

add_library(Tidewell_lv2 MODULE)
target_link_libraries(Tidewell_lv2 PRIVATE tidewell_lv2_module tidewell_lv2_class)
set_target_properties(Tidewell_lv2 PROPERTIES
    PREFIX ""
    OUTPUT_NAME Tidewell
    LIBRARY_OUTPUT_DIRECTORY "${lv2_bundle}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/lv2-exports.map")
target_link_options(Tidewell_lv2 PRIVATE
    "-Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/lv2-exports.map"
    "-Wl,--no-undefined")

add_custom_command(
    OUTPUT "${lv2_bundle}/manifest.ttl" "${lv2_bundle}/Tidewell.ttl" "${lv2_bundle}/presets.ttl"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${lv2_bundle}"
    COMMAND tidewell-lv2-ttl "${lv2_bundle}"
    DEPENDS tidewell-lv2-ttl
    COMMENT "Data of the Tidewell LV2 bundle")
add_custom_target(tidewell_lv2_ttl
    DEPENDS "${lv2_bundle}/manifest.ttl" "${lv2_bundle}/Tidewell.ttl" "${lv2_bundle}/presets.ttl")
add_dependencies(Tidewell_lv2 tidewell_lv2_ttl)

# Installed into the user's LV2 folder ~/.lv2, where Linux hosts look, unless a prefix is given
# (as for the VST3 bundle): then into the prefix's lib/lv2. TIDEWELL_LV2_INSTALL_DIR names the
# folder itself. The folder is added to the install record, so that the uninstall target removes
# the bundle's folders from it (and leaves the folder itself).
set(TIDEWELL_LV2_INSTALL_DIR "" CACHE PATH
    "Folder the LV2 bundle is installed into (empty: ~/.lv2, or <prefix>/lib/lv2 when a prefix is given)")
install(CODE "
    set(lv2_dir \"${TIDEWELL_LV2_INSTALL_DIR}\")
    if(lv2_dir STREQUAL \"\" AND \"\${CMAKE_INSTALL_PREFIX}\" STREQUAL \"${tidewell_unset_prefix}\")
        set(lv2_dir \"\$ENV{HOME}/.lv2\")
    elseif(lv2_dir STREQUAL \"\")
        set(lv2_dir \"\${CMAKE_INSTALL_PREFIX}/lib/lv2\")
    endif()
    file(INSTALL \"${lv2_bundle}\" DESTINATION \"\${lv2_dir}\" USE_SOURCE_PERMISSIONS)
    if(NOT CMAKE_INSTALL_COMPONENT)
        file(APPEND \"${tidewell_install_record}\" \"\${lv2_dir}\\n\")
    endif()
" COMPONENT plugins)
