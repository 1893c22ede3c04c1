# The bundle's resources, which hosts read without loading the module: its module info and the
# snapshots of the editor. Included by both platforms' rules once the target Tidewell exists,
# with bundle_snapshot_tool set to the program that draws the snapshot (a target or a path).

set(bundle_resource_dir "${TIDEWELL_BUNDLE_DIR}/Contents/Resources")

# The class id as hosts write it in module info and snapshot names: the four words in
# hexadecimal. On Linux that is the 16 bytes in order; on Windows, whose bytes are laid out
# as a COM GUID, hosts print the GUID's first three fields as numbers, which gives the same
# text, so one name serves both bundles.
string(HEX "${TIDEWELL_MAKER_CODE}" maker_hex)
string(HEX "${TIDEWELL_PLUGIN_CODE}" plugin_hex)
string(TOUPPER "F2AEE70D00DE4F4E${maker_hex}${plugin_hex}" TIDEWELL_CLASS_ID_HEX)
configure_file(moduleinfo.json.in "${CMAKE_CURRENT_BINARY_DIR}/moduleinfo.json" @ONLY)
add_custom_command(
    OUTPUT "${bundle_resource_dir}/moduleinfo.json"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${bundle_resource_dir}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_BINARY_DIR}/moduleinfo.json"
            "${bundle_resource_dir}/moduleinfo.json"
    DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/moduleinfo.json"
    COMMENT "Module info of the Tidewell bundle")
add_custom_target(tidewell_moduleinfo DEPENDS "${bundle_resource_dir}/moduleinfo.json")
add_dependencies(Tidewell tidewell_moduleinfo)

# The pictures hosts show for the plug-in before opening it: the editor at the defaults, at
# scale 1 and, for high-resolution displays, at scale 2.
set(TIDEWELL_BUNDLE_SNAPSHOT
    "${bundle_resource_dir}/Snapshots/${TIDEWELL_CLASS_ID_HEX}_snapshot.png" CACHE INTERNAL
    "The editor snapshot in the built bundle")
set(TIDEWELL_BUNDLE_SNAPSHOT_2X
    "${bundle_resource_dir}/Snapshots/${TIDEWELL_CLASS_ID_HEX}_snapshot_2.0x.png" CACHE INTERNAL
    "The editor snapshot at scale 2 in the built bundle")
set(bundle_snapshot "${TIDEWELL_BUNDLE_SNAPSHOT}")
set(bundle_snapshot_2x "${TIDEWELL_BUNDLE_SNAPSHOT_2X}")
add_custom_command(
    OUTPUT "${bundle_snapshot}" "${bundle_snapshot_2x}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${bundle_resource_dir}/Snapshots"
    COMMAND "${bundle_snapshot_tool}" "${bundle_snapshot}"
    COMMAND "${bundle_snapshot_tool}" --scale 2 "${bundle_snapshot_2x}"
    DEPENDS "${bundle_snapshot_tool}"
    COMMENT "Snapshots of the Tidewell editor")
add_custom_target(tidewell_snapshot_picture DEPENDS "${bundle_snapshot}" "${bundle_snapshot_2x}")
add_dependencies(Tidewell tidewell_snapshot_picture)
