# The product's targets form one acyclic order; a target may link only targets of its own layer or
# a lower one:
#   1 PLATFORM_BASE   RIFF, settings store, ini engine, interaction interface, log, paths, times
#   2 PLATFORM_WAVE   the WAV core
#   3 PLATFORM_AUDIO  the audio layers of platform (engine, mixer, codecs)
#   4 COMMON          common
#   5 CONTROLS        controls, and the effect modules (MODULES), which the editor loads
#   6 PROGRAMS        recorder, podcast, editor
# A core target (no UI flag) must not reach Qt Widgets through anything it links, and only a target
# flagged AUDIO may link libpulse. Includes follow the same order between folders (a file includes
# only its own folder and those below it), and a room declared without widgets builds only into core
# targets. va_check_layering() fails the configure step when a rule breaks.

set(VA_LAYER_PLATFORM_BASE 1)
set(VA_LAYER_PLATFORM_WAVE 2)
set(VA_LAYER_PLATFORM_AUDIO 3)
set(VA_LAYER_COMMON 4)
set(VA_LAYER_CONTROLS 5)
set(VA_LAYER_MODULES 5)
set(VA_LAYER_PROGRAMS 6)

# va_layer(<target> <layer name> [UI] [AUDIO])
function(va_layer target layer)
    cmake_parse_arguments(ARG "UI;AUDIO" "" "" ${ARGN})
    if(NOT DEFINED VA_LAYER_${layer})
        message(FATAL_ERROR "va_layer: unknown layer '${layer}' for ${target}")
    endif()
    set_target_properties(${target} PROPERTIES
        VA_LAYER ${VA_LAYER_${layer}} VA_LAYER_NAME ${layer} VA_UI ${ARG_UI} VA_AUDIO ${ARG_AUDIO})
    set_property(GLOBAL APPEND PROPERTY VA_LAYERED_TARGETS ${target})
endfunction()

function(_va_direct_links target out)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links)
        set(links "")
    endif()
    set(clean "")
    foreach(l IN LISTS links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
        list(APPEND clean "${l}")
    endforeach()
    set(${out} "${clean}" PARENT_SCOPE)
endfunction()

function(va_check_layering)
    get_property(targets GLOBAL PROPERTY VA_LAYERED_TARGETS)
    set(errors "")
    foreach(t IN LISTS targets)
        get_target_property(layer ${t} VA_LAYER)
        get_target_property(is_ui ${t} VA_UI)
        get_target_property(is_audio ${t} VA_AUDIO)
        _va_direct_links(${t} direct)

        foreach(d IN LISTS direct)
            if(TARGET ${d})
                get_target_property(dlayer ${d} VA_LAYER)
                if(dlayer AND dlayer GREATER layer)
                    list(APPEND errors "${t} (layer ${layer}) links ${d} of the higher layer ${dlayer}")
                endif()
            endif()
            string(TOLOWER "${d}" lower)
            if(NOT is_audio AND lower MATCHES "pulse")
                list(APPEND errors "${t} links libpulse (${d}) but is not an audio layer")
            endif()
        endforeach()

        if(NOT is_ui)
            set(seen "")
            set(queue ${direct})
            while(queue)
                list(POP_FRONT queue d)
                if(d IN_LIST seen)
                    continue()
                endif()
                list(APPEND seen ${d})
                if(d MATCHES "^Qt[0-9]*::Widgets$")
                    list(APPEND errors "core target ${t} reaches Qt Widgets")
                elseif(TARGET ${d})
                    get_target_property(dlayer ${d} VA_LAYER)
                    if(dlayer)
                        _va_direct_links(${d} more)
                        list(APPEND queue ${more})
                    endif()
                endif()
            endwhile()
        endif()
    endforeach()
    _va_check_rooms(room_errors)
    _va_check_includes(include_errors)
    list(APPEND errors ${room_errors} ${include_errors})
    if(errors)
        list(JOIN errors "\n  " text)
        message(FATAL_ERROR "Layering broken:\n  ${text}")
    endif()
endfunction()

# Rooms without widgets: a folder whose CMakeLists.txt calls va_room_without_widgets() may give its
# sources only to core targets, so nothing of it can reach Qt Widgets.
function(va_room_without_widgets)
    set_property(GLOBAL APPEND PROPERTY VA_ROOMS_WITHOUT_WIDGETS ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

function(_va_check_rooms out)
    get_property(rooms GLOBAL PROPERTY VA_ROOMS_WITHOUT_WIDGETS)
    get_property(targets GLOBAL PROPERTY VA_LAYERED_TARGETS)
    set(errors "")
    foreach(t IN LISTS targets)
        get_target_property(is_ui ${t} VA_UI)
        if(NOT is_ui)
            continue()
        endif()
        get_target_property(source_dir ${t} SOURCE_DIR)
        get_target_property(sources ${t} SOURCES)
        foreach(s IN LISTS sources)
            if(s MATCHES "^\\$<")
                continue()
            endif()
            get_filename_component(path "${s}" ABSOLUTE BASE_DIR "${source_dir}")
            get_filename_component(folder "${path}" DIRECTORY)
            if(folder IN_LIST rooms)
                file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} "${path}")
                list(APPEND errors "${rel} is in a room without widgets but is built into the UI target ${t}")
            endif()
        endforeach()
    endforeach()
    set(${out} "${errors}" PARENT_SCOPE)
endfunction()

# Includes follow the same order as the targets: a file may include only its own folder's files and
# those of the folders below it. The programs do not include each other, except that the recorder
# opens the podcast builder.
set(VA_INCLUDE_RANKS
    platform/base 1 platform/files 1 platform/ui 1 platform/settings 1 platform/messaging 1
    platform/wave 2 platform/codecs 3 platform/audio 3
    common 4 controls 5 effects 5 podcast 6 editor 6 recorder 7)

function(_va_folder_of path out)
    set(result "")
    foreach(folder platform/base platform/files platform/ui platform/settings platform/messaging
                   platform/wave platform/codecs platform/audio common controls effects podcast editor recorder)
        if(path MATCHES "^${folder}/")
            set(result ${folder})
            break()
        endif()
    endforeach()
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(_va_rank_of folder out)
    list(FIND VA_INCLUDE_RANKS ${folder} index)
    math(EXPR index "${index} + 1")
    list(GET VA_INCLUDE_RANKS ${index} rank)
    set(${out} ${rank} PARENT_SCOPE)
endfunction()

function(_va_check_includes out)
    set(errors "")
    file(GLOB_RECURSE files RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/platform/*.cpp
        ${CMAKE_SOURCE_DIR}/common/*.h ${CMAKE_SOURCE_DIR}/common/*.cpp
        ${CMAKE_SOURCE_DIR}/controls/*.h ${CMAKE_SOURCE_DIR}/controls/*.cpp
        ${CMAKE_SOURCE_DIR}/effects/*.h ${CMAKE_SOURCE_DIR}/effects/*.cpp
        ${CMAKE_SOURCE_DIR}/podcast/*.h ${CMAKE_SOURCE_DIR}/podcast/*.cpp
        ${CMAKE_SOURCE_DIR}/editor/*.h ${CMAKE_SOURCE_DIR}/editor/*.cpp
        ${CMAKE_SOURCE_DIR}/recorder/*.h ${CMAKE_SOURCE_DIR}/recorder/*.cpp)
    foreach(f IN LISTS files)
        _va_folder_of(${f} from)
        if(NOT from)
            continue()
        endif()
        _va_rank_of(${from} from_rank)
        string(REGEX MATCH "^[a-z]+" from_top ${from})
        file(STRINGS ${CMAKE_SOURCE_DIR}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
            _va_folder_of(${included} to)
            if(NOT to OR to STREQUAL from)
                continue()
            endif()
            _va_rank_of(${to} to_rank)
            string(REGEX MATCH "^[a-z]+" to_top ${to})
            set(programs podcast editor recorder)
            if(to_rank GREATER from_rank OR (to_rank EQUAL from_rank AND NOT to_top STREQUAL from_top))
                list(APPEND errors "${f} includes ${included}, which lies above it")
            elseif(to_top IN_LIST programs AND from_top IN_LIST programs
                   AND NOT (from_top STREQUAL "recorder" AND to_top STREQUAL "podcast"))
                list(APPEND errors "${f} includes ${included} of another program")
            endif()
        endforeach()
    endforeach()
    set(${out} "${errors}" PARENT_SCOPE)
endfunction()
