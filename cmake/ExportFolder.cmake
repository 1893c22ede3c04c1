# A library's public include folder holds one link, named after the library's source folder
# (engine, tools/render, ...), so that "engine/X.h" resolves only in targets that link the
# library: an include of a folder the target does not depend on fails to build. With HEADERS,
# only those headers of the folder are linked.
function(tidewell_export_folder target)
    cmake_parse_arguments(PARSE_ARGV 1 export "" "" "HEADERS")
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    set(include_root "${PROJECT_BINARY_DIR}/include/${target}")
    set(link "${include_root}/${folder}")
    if(export_HEADERS)
        file(MAKE_DIRECTORY "${link}")
        foreach(header ${export_HEADERS})
            file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}/${header}" "${link}/${header}" SYMBOLIC)
        endforeach()
    else()
        get_filename_component(link_parent "${link}" DIRECTORY)
        file(MAKE_DIRECTORY "${link_parent}")
        file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${link}" SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC "${include_root}")
endfunction()
