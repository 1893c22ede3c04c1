# Product identity chosen at build time. The two four-character codes form the last two words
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

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in
               ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
add_library(tidewell_build_settings INTERFACE)
target_include_directories(tidewell_build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
