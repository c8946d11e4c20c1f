# cmake -DASSETGEN=... -DASSETS=... -DSCRATCH=... -P CheckAssets.cmake
# Runs the generator twice into a scratch folder; both runs and the committed assets must agree.
file(REMOVE_RECURSE ${SCRATCH})
foreach(_run a b)
  execute_process(COMMAND ${ASSETGEN} ${SCRATCH}/${_run} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "assetgen failed (${_rc})")
  endif()
endforeach()
file(GLOB_RECURSE _written RELATIVE ${SCRATCH}/a ${SCRATCH}/a/*)
foreach(_file ${_written})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/a/${_file} ${SCRATCH}/b/${_file}
                  RESULT_VARIABLE _same_run)
  if(NOT _same_run EQUAL 0)
    message(FATAL_ERROR "${_file}: two runs of the generator wrote different bytes")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/a/${_file} ${ASSETS}/${_file}
                  RESULT_VARIABLE _same_committed)
  if(NOT _same_committed EQUAL 0)
    message(FATAL_ERROR "assets/${_file} differs from the generator's output (or is missing): "
                        "run 'cmake --build <build> --target assets' and commit assets/")
  endif()
endforeach()
list(LENGTH _written _count)
message(STATUS "${_count} generated assets match assets/")
