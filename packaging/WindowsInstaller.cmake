# Tidewell-<version>-setup.exe in <build>/packages: an NSIS installer of the Windows bundle, made
# with Debian's makensis whenever the bundle changes. It installs the bundle into the system's
# VST3 folder, the licence and the uninstaller into the program folder, and registers the
# uninstaller in the list of programs.
find_program(TIDEWELL_MAKENSIS makensis)
if(NOT TIDEWELL_MAKENSIS)
    message(STATUS "makensis not found (Debian package nsis): no Windows installer")
    return()
endif()

set(TIDEWELL_PACKAGE_DIR "${CMAKE_BINARY_DIR}/packages" CACHE INTERNAL
    "Where the build writes its packages")
set(TIDEWELL_INSTALLER "${TIDEWELL_PACKAGE_DIR}/Tidewell-${PROJECT_VERSION}-setup.exe" CACHE
    INTERNAL "The Windows installer")
set(installer_work "${CMAKE_CURRENT_BINARY_DIR}/installer")
set(installer_script "${CMAKE_CURRENT_SOURCE_DIR}/windows/Tidewell.nsi")
add_custom_command(
    OUTPUT "${TIDEWELL_INSTALLER}"
    COMMAND ${CMAKE_COMMAND} -DBUNDLE=${TIDEWELL_BUNDLE_DIR}
            -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE -DWORK=${installer_work}
            -P "${CMAKE_CURRENT_SOURCE_DIR}/windows/InstallerFiles.cmake"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${TIDEWELL_PACKAGE_DIR}"
    COMMAND "${TIDEWELL_MAKENSIS}" -V2 -NOCD "-DVERSION=${PROJECT_VERSION}"
            "-DURL=${TIDEWELL_MAKER_URL}" "-DWORK=${installer_work}"
            "-DOUTFILE=${TIDEWELL_INSTALLER}" "${installer_script}"
    DEPENDS Tidewell "${installer_script}" "${PROJECT_SOURCE_DIR}/LICENSE"
            "${CMAKE_CURRENT_SOURCE_DIR}/windows/InstallerFiles.cmake"
            "${TIDEWELL_BUNDLE_SNAPSHOT}" "${TIDEWELL_BUNDLE_SNAPSHOT_2X}"
    WORKING_DIRECTORY "${installer_work}"
    COMMENT "Windows installer of Tidewell ${PROJECT_VERSION}"
    VERBATIM)
file(MAKE_DIRECTORY "${installer_work}")
add_custom_target(tidewell_installer ALL DEPENDS "${TIDEWELL_INSTALLER}")
