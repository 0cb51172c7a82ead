# cmake -DINPUT=file -DOUTPUT=file.gz -P gzip.cmake
# Best compression and no name or time stamp in the header, as Debian wants
# for manual pages and changelogs (and so the package is reproducible).
execute_process(COMMAND gzip -9nc "${INPUT}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE "${OUTPUT}")
    message(FATAL_ERROR "gzip failed on ${INPUT}: ${status}")
endif()
