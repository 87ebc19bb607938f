# cmake -DSOURCE_DIR=<src> -P CheckIncludes.cmake: fails when a source file includes a header by a
# path that leaves its own folder ("../data/..."). Each library sees only the include folders of the
# layers below it, and such a path would go round that.
file(GLOB_RECURSE files "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(found "")
foreach(file IN LISTS files)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][.][.]/")
    foreach(line IN LISTS lines)
        list(APPEND found "${file}: ${line}")
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n" text)
    message(FATAL_ERROR "includes that leave their folder:\n${text}")
endif()
