# Stages the repo's data folder into the run directory; the stage_data target
# runs it on every build:
#   cmake -DDATA_DIR=<data> -DRUN_DIR=<run> -DMANIFEST=<file> -P StageData.cmake
# Every file of DATA_DIR is copied to the same place under RUN_DIR unless the
# copy there already holds the same bytes. A file that an earlier staging
# copied and DATA_DIR no longer has is removed, and so is each folder that
# this leaves empty and DATA_DIR does not have; such a file is kept when it
# no longer holds what was staged (something was saved over it). Files that
# no staging put there (the programs, a map saved into RUN_DIR) are never
# touched. MANIFEST records what was staged: one "<SHA-256> <path>" a line,
# the path relative to both folders.
cmake_minimum_required(VERSION 3.25)

foreach(variable DATA_DIR RUN_DIR MANIFEST)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "StageData.cmake needs -D${variable}=...")
    endif()
endforeach()

# What the last staging copied, with the content it copied.
set(staged_before "")
set(staged_hashes "")
if(EXISTS "${MANIFEST}")
    file(STRINGS "${MANIFEST}" lines)
    foreach(line IN LISTS lines)
        string(SUBSTRING "${line}" 0 64 hash)
        string(SUBSTRING "${line}" 65 -1 path)
        list(APPEND staged_before "${path}")
        list(APPEND staged_hashes "${hash}")
    endforeach()
endif()

file(GLOB_RECURSE data_files LIST_DIRECTORIES false RELATIVE "${DATA_DIR}" "${DATA_DIR}/*")

# Removes the folders above `path` (relative) that are empty and that the
# data folder does not have, up to the run directory.
function(remove_emptied_folders path)
    get_filename_component(folder "${path}" DIRECTORY)
    while(NOT folder STREQUAL "")
        if(EXISTS "${DATA_DIR}/${folder}" OR NOT IS_DIRECTORY "${RUN_DIR}/${folder}")
            return()
        endif()
        file(GLOB left LIST_DIRECTORIES true "${RUN_DIR}/${folder}/*")
        if(left)
            return()
        endif()
        file(REMOVE_RECURSE "${RUN_DIR}/${folder}")
        get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
endfunction()

# First what data/ no longer has, so that a file that became a folder (or
# the other way round) can take its place.
foreach(path hash IN ZIP_LISTS staged_before staged_hashes)
    if(path IN_LIST data_files)
        continue()
    endif()
    set(copy "${RUN_DIR}/${path}")
    if(IS_SYMLINK "${copy}" OR NOT EXISTS "${copy}" OR IS_DIRECTORY "${copy}")
        continue()
    endif()
    file(SHA256 "${copy}" now)
    if(now STREQUAL hash)
        file(REMOVE "${copy}")
        remove_emptied_folders("${path}")
    else()
        message(STATUS "Kept ${copy}: no longer in the data folder, and changed since it was staged")
    endif()
endforeach()

file(MAKE_DIRECTORY "${RUN_DIR}")
set(manifest "")
foreach(path IN LISTS data_files)
    file(SHA256 "${DATA_DIR}/${path}" hash)
    get_filename_component(folder "${RUN_DIR}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${DATA_DIR}/${path}" "${RUN_DIR}/${path}" ONLY_IF_DIFFERENT)
    string(APPEND manifest "${hash} ${path}\n")
endforeach()

# Written whole and then renamed, so that a staging cut short leaves the
# last complete record.
file(WRITE "${MANIFEST}.new" "${manifest}")
file(RENAME "${MANIFEST}.new" "${MANIFEST}")
