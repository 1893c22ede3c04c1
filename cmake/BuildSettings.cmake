# Product identity chosen at build time (the version is the project's, in the root CMakeLists.txt). The two four-character codes form the last two words
# of the VST3 class ID; the web address and e-mail appear in the factory information.
set(TIDEWELL_MAKER_CODE "Qnmk" CACHE STRING "Maker four-character code")
set(TIDEWELL_PLUGIN_CODE "Tdwl" CACHE STRING "Plug-in four-character code")
set(TIDEWELL_MAKER_URL "https://quenmark.example/tidewell" CACHE STRING "Maker web address")
set(TIDEWELL_MAKER_EMAIL "support@quenmark.example" CACHE STRING "Maker contact e-mail")

foreach(code TIDEWELL_MAKER_CODE TIDEWELL_PLUGIN_CODE)
    string(LENGTH "${${code}}" length)
    if(NOT length EQUAL 4)
        message(FATAL_ERROR "${code} must be four characters, got '${${code}}'")
    endif()
endforeach()

# The plug-in core packs the version into one byte per number.
foreach(number MAJOR MINOR PATCH)
    if("${PROJECT_VERSION_${number}}" STREQUAL "" OR PROJECT_VERSION_${number} GREATER 255)
        message(FATAL_ERROR "The project version needs three numbers of 0 to 255, got '${PROJECT_VERSION}'")
    endif()
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in
               ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
add_library(tidewell_build_settings INTERFACE)
target_include_directories(tidewell_build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
