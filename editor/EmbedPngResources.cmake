# Writes OUTPUT, a C++ source holding the module's PNG resources as byte arrays with their ids.
# Run at build time with -DRESOURCE_DIR=... -DOUTPUT=...; pictures that do not exist yet are
# left out of the table, so the build works before they arrive.

# File name and resource id of every picture the module carries; each picture's set for
# displays scaled 2x and more is carried under its id plus 100.
set(pictures
    "vol.png" 101
    "pitch.png" 103
    "onoff.png" 104
    "zeroonetwo.png" 105
    "background.png" 106
    "mono.png" 107
    "glyphs.png" 108
    "tuning.png" 109
    "tuningbar.png" 110
    "tuninglamp.png" 111
    "vol@2x.png" 201
    "pitch@2x.png" 203
    "onoff@2x.png" 204
    "zeroonetwo@2x.png" 205
    "background@2x.png" 206
    "mono@2x.png" 207
    "glyphs@2x.png" 208
    "tuning@2x.png" 209
    "tuningbar@2x.png" 210
    "tuninglamp@2x.png" 211
)

set(arrays "")
set(entries "")
list(LENGTH pictures count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET pictures ${i} name)
    list(GET pictures ${j} id)
    set(path "${RESOURCE_DIR}/${name}")
    if(EXISTS "${path}")
        file(READ "${path}" hex HEX)
        string(LENGTH "${hex}" hex_length)
        if(hex_length GREATER 0)
            # One line per 32 bytes keeps the generated file readable for compilers and people.
            string(REPEAT "[0-9a-f]" 64 line_pattern)
            string(REGEX REPLACE "(${line_pattern})" "\\1\n    " hex "${hex}")
            string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
            string(APPEND arrays "// ${name}\nconst unsigned char kResource${id}[] = {\n    ${bytes}\n};\n\n")
            string(APPEND entries "    {${id}, \"PNG\", kResource${id}, sizeof(kResource${id})},\n")
        endif()
    endif()
endforeach()

if(entries STREQUAL "")
    set(table "const IResourceModule kModule = {nullptr, 0};\n")
else()
    set(table "const IResourceEntry kEntries[] = {\n${entries}};\n\nconst IResourceModule kModule = {kEntries, static_cast<int>(sizeof(kEntries) / sizeof(kEntries[0]))};\n")
endif()

set(content "// Generated from resources/img by editor/EmbedPngResources.cmake; do not edit.\n\n#include \"editor/ModuleResources.h\"\n\nnamespace tidewell {\n\nnamespace {\n\n${arrays}${table}\n} // namespace\n\nconst IResourceModule* ThisResourceModule() { return &kModule; }\n\n} // namespace tidewell\n")

file(WRITE "${OUTPUT}" "${content}")
