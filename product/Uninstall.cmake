# Removes what the last cmake --install of a build put in place: every file of its install
# manifest, then the folders those files leave empty inside the VST3 folder it installed into
# (the VST3 folder itself stays). The install record holds the DESTDIR of that install (the
# manifest's paths lie below it) and the folders whose emptied subfolders go. Run as
#   cmake -DTIDEWELL_INSTALL_MANIFEST=<build>/install_manifest.txt
#         -DTIDEWELL_INSTALL_RECORD=<build>/install_vst3_dir.txt -P Uninstall.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${TIDEWELL_INSTALL_MANIFEST}")
    message(FATAL_ERROR "Nothing to uninstall: ${TIDEWELL_INSTALL_MANIFEST} does not exist "
            "(it is written by cmake --install)")
endif()
file(STRINGS "${TIDEWELL_INSTALL_MANIFEST}" installed_files)
set(destdir "")
set(roots "")
if(EXISTS "${TIDEWELL_INSTALL_RECORD}")
    file(STRINGS "${TIDEWELL_INSTALL_RECORD}" record)
    list(POP_FRONT record destdir)
    foreach(root IN LISTS record)
        list(APPEND roots "${destdir}${root}")
    endforeach()
endif()

foreach(manifest_path IN LISTS installed_files)
    set(installed "${destdir}${manifest_path}")
    if(EXISTS "${installed}" OR IS_SYMLINK "${installed}")
        message(STATUS "Removing ${installed}")
        file(REMOVE "${installed}")
    endif()
    get_filename_component(folder "${installed}" DIRECTORY)
    foreach(root IN LISTS roots)
        while(TRUE)
            string(FIND "${folder}/" "${root}/" at)
            if(NOT at EQUAL 0 OR folder STREQUAL root OR NOT IS_DIRECTORY "${folder}")
                break()
            endif()
            file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
            if(left)
                break()
            endif()
            file(REMOVE_RECURSE "${folder}")
            get_filename_component(folder "${folder}" DIRECTORY)
        endwhile()
    endforeach()
endforeach()
file(REMOVE "${TIDEWELL_INSTALL_MANIFEST}" "${TIDEWELL_INSTALL_RECORD}")
