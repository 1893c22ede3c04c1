# Writes what the installer script includes, from the built bundle as it is:
#   bundle-install.nsh    the bundle's folders and files, each put in place
#   bundle-uninstall.nsh  the same files deleted, then their folders if empty, deepest first
#   bundle-size.nsh       the bundle's size in KiB, for the list of programs
#   LICENSE.txt           the licence with Windows line ends, for the licence page
# Run as cmake -DBUNDLE=<bundle> -DLICENSE=<LICENSE> -DWORK=<folder> -P InstallerFiles.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${BUNDLE}" "${BUNDLE}/*")
if(NOT files)
    message(FATAL_ERROR "The bundle ${BUNDLE} is empty or missing")
endif()
list(SORT files)
set(install_lines "")
set(uninstall_lines "")
set(folders "")
set(current "")
set(bytes 0)
foreach(file IN LISTS files)
    file(SIZE "${BUNDLE}/${file}" size)
    math(EXPR bytes "${bytes} + ${size}")
    get_filename_component(folder "${file}" DIRECTORY)
    string(REPLACE "/" "\\" windows_file "${file}")
    string(REPLACE "/" "\\" windows_folder "${folder}")
    if(NOT folder STREQUAL current OR install_lines STREQUAL "")
        string(APPEND install_lines "SetOutPath \"\${BUNDLE_DIR}\\${windows_folder}\"\n")
        set(current "${folder}")
    endif()
    string(APPEND install_lines "File \"${BUNDLE}/${file}\"\n")
    string(APPEND uninstall_lines "Delete \"\${BUNDLE_DIR}\\${windows_file}\"\n")
    # Every folder between the file and the bundle goes once it is empty.
    while(NOT folder STREQUAL "")
        list(APPEND folders "${folder}")
        get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
# Deepest first: a longer path sorts after its parent, so the reversed order empties children first.
list(SORT folders)
list(REVERSE folders)
foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" windows_folder "${folder}")
    string(APPEND uninstall_lines "RMDir \"\${BUNDLE_DIR}\\${windows_folder}\"\n")
endforeach()
string(APPEND uninstall_lines "RMDir \"\${BUNDLE_DIR}\"\n")
file(WRITE "${WORK}/bundle-install.nsh" "${install_lines}")
file(WRITE "${WORK}/bundle-uninstall.nsh" "${uninstall_lines}")
math(EXPR kib "(${bytes} + 1023) / 1024")
file(WRITE "${WORK}/bundle-size.nsh" "!define BUNDLE_KIB ${kib}\n")

file(READ "${LICENSE}" license)
string(REPLACE "\r\n" "\n" license "${license}")
string(REPLACE "\n" "\r\n" license "${license}")
file(WRITE "${WORK}/LICENSE.txt" "${license}")
