# The stage_data target: stages BRENMOOR_DATA_DIR into BRENMOOR_RUN_DIR on
# every build. It copies what the data folder has, removes what an earlier
# build staged and the data folder no longer has, and leaves everything else
# there alone (scripts/stage-data.py says how). The step is Python's, not
# CMake's: CMake's lists and file reading take apart names a data file may
# have (";", "[", non-ASCII text).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The interpreter itself rather than a launcher that picks one on each start
# (a version manager's shim can take longer than the staging): every build
# runs the step.
execute_process(COMMAND "${Python3_EXECUTABLE}" -c "import sys; print(sys.executable, end='')"
    OUTPUT_VARIABLE brenmoor_python RESULT_VARIABLE brenmoor_python_status)
if(NOT brenmoor_python_status EQUAL 0 OR NOT EXISTS "${brenmoor_python}")
    set(brenmoor_python "${Python3_EXECUTABLE}")
endif()
cmake_path(SET brenmoor_stage_script NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../scripts/stage-data.py")
# -I -S: the step takes the standard library only, so neither the
# environment nor what is installed beside Python (whose start-up hooks can
# take longer than the staging) reaches it.
add_custom_target(stage_data ALL
    COMMAND "${brenmoor_python}" -I -S "${brenmoor_stage_script}"
            "${BRENMOOR_DATA_DIR}" "${BRENMOOR_RUN_DIR}" "${CMAKE_BINARY_DIR}/staged-data.nul"
    COMMENT "Staging the run directory"
    VERBATIM)
