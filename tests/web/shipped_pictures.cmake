# Fails unless the site's data files hold every picture of the native set, byte for byte, each
# once, and no other picture:
#   cmake -DPACKAGES=<loader.js>=<file.data>,... -DNATIVE=<folder> -P ...
# (the program's own data and the package of the game's pictures). Each loader lists its
# preloaded files with their places in its data file.
file(GLOB native RELATIVE "${NATIVE}" "${NATIVE}/*")
if(NOT native)
    message(FATAL_ERROR "no pictures in ${NATIVE}")
endif()
set(shipped "")
string(REPLACE "," ";" packages "${PACKAGES}")
foreach(package IN LISTS packages)
    string(REGEX REPLACE "=.*" "" loader_file "${package}")
    string(REGEX REPLACE "^[^=]*=" "" data "${package}")
    file(READ "${loader_file}" loader)
    string(REGEX MATCHALL
           "\"filename\": *\"/pictures/[^\"]+\", *\"start\": *[0-9]+, *\"end\": *[0-9]+"
           entries "${loader}")
    foreach(entry IN LISTS entries)
        string(REGEX MATCH "/pictures/([^\"]+)\", *\"start\": *([0-9]+), *\"end\": *([0-9]+)" _
               "${entry}")
        set(name ${CMAKE_MATCH_1})
        math(EXPR length "${CMAKE_MATCH_3} - ${CMAKE_MATCH_2}")
        list(APPEND shipped ${name})
        file(SIZE "${NATIVE}/${name}" native_length)
        if(NOT length EQUAL native_length)
            message(FATAL_ERROR "${name}: ${length} bytes in ${data}, ${native_length} drawn")
        endif()
        if(length GREATER 0)
            file(READ "${data}" inside OFFSET ${CMAKE_MATCH_2} LIMIT ${length} HEX)
            file(READ "${NATIVE}/${name}" drawn HEX)
            if(NOT inside STREQUAL drawn)
                message(FATAL_ERROR "${name} differs between ${data} and ${NATIVE}")
            endif()
        endif()
    endforeach()
endforeach()
list(SORT native)
list(SORT shipped)
if(NOT native STREQUAL shipped)
    message(FATAL_ERROR "the data files' pictures differ in their files:\n  native: ${native}\n"
                        "  shipped: ${shipped}")
endif()
list(LENGTH native count)
message(STATUS "${count} pictures identical")
