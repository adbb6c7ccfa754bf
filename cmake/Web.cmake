# The browser build (WebAssembly with Debian's emscripten, cmake/toolchains/emscripten.cmake):
# static SDL2, SDL_ttf and FreeType built from Debian's sources (scripts/web/deps.sh), the
# pictures drawn by a native build of the generator, the tests run under node, and the site as a
# zip to put on any static file host (cpack).

# The game throws where a platform call fails and catches at the top; emscripten turns
# exceptions off unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The program is downloaded before it plays: a release is built for size, with link-time
# optimisation across the program's code and its libraries' (built for size and for it,
# scripts/web/deps.sh).
set(release $<OR:$<CONFIG:Release>,$<CONFIG:MinSizeRel>>)
add_compile_options($<${release}:-Oz> $<${release}:-flto>)
add_link_options($<${release}:-Oz> $<${release}:-flto>)

# The program brings Arial's stand-in in its data (there are no installed fonts to ask for).
include(${CMAKE_CURRENT_LIST_DIR}/CrossBuild.cmake)

# Faces for the characters the stand-in lacks (Arabic, Chinese, emoji ...): the ones the Linux
# tests draw with, and a face of black-and-white emoji (FreeType is built without PNG, so colour
# emoji faces cannot be drawn). They lie beside the program on the site (fonts/), and the program
# fetches one when a name first needs it, so that a first visit does not load them; the list of
# the characters each has (read from the files with fc-query) comes in the program's data.
set(TESSARIN_FALLBACK_FONTS
    /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
    /usr/share/fonts/truetype/wqy/wqy-microhei.ttc
    /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf
    CACHE STRING
    "Font files of the faces fetched for the characters the stand-in fonts lack, in order")
set(TESSARIN_FALLBACK_FONT_LICENSES
    /usr/share/doc/fonts-dejavu-core/copyright@DejaVu.txt
    /usr/share/doc/fonts-wqy-microhei/copyright@WenQuanYi-Micro-Hei.txt
    /usr/share/doc/fonts-symbola/copyright@Symbola.txt
    CACHE STRING "Licences of the fallback faces (file@name in the site's licences folder)")
# The large faces come in slices of a few hundred characters each (scripts/web/font_slices.py,
# with Debian's fontTools): a name fetches the slices its characters are in, some 50 KB
# compressed each, not the whole face (2.3 MB for the Chinese one). Cut once per build folder and
# again when the font changes.
set(TESSARIN_SLICED_FALLBACK_FONTS
    /usr/share/fonts/truetype/wqy/wqy-microhei.ttc
    /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf
    CACHE STRING "The fallback fonts that the site brings in slices")
set(TESSARIN_FALLBACK_SLICE_SIZE 500 CACHE STRING "Characters in each slice of a sliced font")
# The stand-in fonts come with the program only with the characters the game's own texts and
# most names need (TESSARIN_FIRST_CHARACTERS): the rest of each is cut into slices that join the
# fallback faces, first in their list, so that a name with other characters is drawn with the
# same face as before, its slice fetched when the name needs it. Latin-1 comes first; the rest
# of Latin (Latin Extended-A, for Polish, Czech, Turkish or Hungarian names) comes in the faces'
# first slice, 9 KB less for every first visit.
set(TESSARIN_FIRST_CHARACTERS "20-7e,a0-ff,2010-2027,2030-203a,20ac,2122,fffd" CACHE STRING
    "The characters of the stand-in fonts that come with the program (hexadecimal ranges)")
find_program(TESSARIN_FC_QUERY fc-query REQUIRED)
find_program(TESSARIN_DEBIAN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(slicer ${PROJECT_SOURCE_DIR}/scripts/web/font_slices.py)
# Cuts `font` into slices in `folder` (once, and again when the font, the slicer or `first`
# changes; with `first`, that part of it into folder/<name>.ttf) and appends the slices to the
# list `out`.
function(tessarin_cut_font font folder first out)
    get_filename_component(stem ${font} NAME_WE)
    string(MD5 cut "${TESSARIN_FALLBACK_SLICE_SIZE} ${first}")
    string(SUBSTRING ${cut} 0 8 cut)
    set(slices_list ${folder}/${stem}-${cut}.txt)
    if(NOT EXISTS ${slices_list} OR ${font} IS_NEWER_THAN ${slices_list} OR
       ${slicer} IS_NEWER_THAN ${slices_list})
        file(GLOB old_slices ${folder}/${stem}-*)
        if(old_slices)
            file(REMOVE ${old_slices})
        endif()
        set(first_part)
        if(first)
            set(first_part --first ${first})
        endif()
        message(STATUS "Cutting ${font} into slices")
        execute_process(
            COMMAND ${TESSARIN_DEBIAN_PYTHON3} ${slicer} ${font} ${folder}
                    ${TESSARIN_FALLBACK_SLICE_SIZE} ${first_part}
            OUTPUT_VARIABLE slices RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "Cannot cut ${font} into slices (python3-fonttools)")
        endif()
        file(WRITE ${slices_list} "${slices}")
    endif()
    file(STRINGS ${slices_list} slices)
    set(${out} ${${out}} ${slices} PARENT_SCOPE)
endfunction()
# FreeType is built with the TrueType driver only (scripts/web/freetype-modules.h): a face of
# another format would draw nothing.
foreach(font IN LISTS TESSARIN_STAND_IN_FONTS TESSARIN_FALLBACK_FONTS)
    execute_process(COMMAND ${TESSARIN_FC_QUERY} --index 0 --format "%{fontformat}" ${font}
        OUTPUT_VARIABLE format RESULT_VARIABLE failed)
    if(failed OR NOT format STREQUAL "TrueType")
        message(FATAL_ERROR "${font} is no TrueType face (${format}): the browser program's "
                            "FreeType reads TrueType only (scripts/web/freetype-modules.h)")
    endif()
endforeach()
set(TESSARIN_FALLBACK_FACE_FILES "") # the files the site brings, in order
set(TESSARIN_WEB_STAND_IN_FONTS "") # the parts of the stand-in fonts in the program's data
foreach(font IN LISTS TESSARIN_STAND_IN_FONTS)
    set(folder ${PROJECT_BINARY_DIR}/fonts/stand-in)
    tessarin_cut_font(${font} ${folder} "${TESSARIN_FIRST_CHARACTERS}"
                      TESSARIN_FALLBACK_FACE_FILES)
    get_filename_component(name ${font} NAME)
    list(APPEND TESSARIN_WEB_STAND_IN_FONTS ${folder}/${name})
endforeach()
foreach(font IN LISTS TESSARIN_FALLBACK_FONTS)
    if(NOT EXISTS ${font})
        message(FATAL_ERROR "Fallback font ${font} not found (scripts/packages.txt, web)")
    endif()
    if(NOT font IN_LIST TESSARIN_SLICED_FALLBACK_FONTS)
        list(APPEND TESSARIN_FALLBACK_FACE_FILES ${font})
        continue()
    endif()
    tessarin_cut_font(${font} ${PROJECT_BINARY_DIR}/fonts/slices "" TESSARIN_FALLBACK_FACE_FILES)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TESSARIN_FALLBACK_FONTS}
                                                              ${TESSARIN_STAND_IN_FONTS} ${slicer})

set(TESSARIN_FALLBACK_FACE_LIST ${PROJECT_BINARY_DIR}/fonts/faces.txt)
set(face_list "# file, face index, bold, the characters it has (hexadecimal ranges)\n")
foreach(font IN LISTS TESSARIN_FALLBACK_FACE_FILES)
    execute_process(COMMAND ${TESSARIN_FC_QUERY} --index 0 --format "%{weight} %{charset}" ${font}
        OUTPUT_VARIABLE face RESULT_VARIABLE failed)
    if(failed OR NOT face MATCHES "^([0-9.]+) (.+)$")
        message(FATAL_ERROR "fc-query cannot read ${font}")
    endif()
    set(bold 0)
    if(CMAKE_MATCH_1 GREATER_EQUAL 180) # fontconfig's demibold and heavier
        set(bold 1)
    endif()
    get_filename_component(name ${font} NAME)
    string(APPEND face_list "${name} 0 ${bold} ${CMAKE_MATCH_2}\n")
endforeach()
file(WRITE ${TESSARIN_FALLBACK_FACE_LIST} "${face_list}")
foreach(item IN LISTS TESSARIN_FALLBACK_FONT_LICENSES)
    string(REPLACE "@" ";" item ${item})
    list(GET item 0 file)
    list(GET item 1 name)
    install(FILES ${file} DESTINATION licenses RENAME ${name})
endforeach()

# The fallback faces and their list in `folder`/fonts: where the program looks for them, the
# faces as if fetched already.
function(tessarin_copy_fallback_faces folder)
    file(COPY ${TESSARIN_FALLBACK_FACE_FILES} ${TESSARIN_FALLBACK_FACE_LIST}
         DESTINATION ${folder}/fonts)
endfunction()

set(TESSARIN_WEB_LICENSES "" CACHE PATH
    "Folder of the licences of the libraries linked into the program (one folder each)")

# The site: the page, the program, its data and about.html (app/), the fallback faces.
tessarin_cross_package(web "${TESSARIN_WEB_LICENSES}")
