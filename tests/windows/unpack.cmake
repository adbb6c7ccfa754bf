# Unpacks the Windows zip into a fresh folder: cmake -DZIP=<zip> -DOUT=<folder> -P unpack.cmake
if(NOT EXISTS "${ZIP}")
    message(FATAL_ERROR "${ZIP} not found: run scripts/windows/build.sh first")
endif()
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${OUT}")
