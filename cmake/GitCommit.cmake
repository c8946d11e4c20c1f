# Run at build time (cmake -P): writes OUT with the commit the source tree is at, so `gatewatch
# --version` names the build's commit. Outside a git checkout (a release tarball) the commit is empty.
# The file is rewritten only when its text changes, so an unchanged commit rebuilds nothing.
execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
  OUTPUT_VARIABLE _commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  set(_commit "")
else()
  execute_process(COMMAND git -C "${SOURCE_DIR}" diff-index --quiet HEAD --
    RESULT_VARIABLE _dirty ERROR_QUIET)
  if(NOT _dirty EQUAL 0)
    string(APPEND _commit "-dirty")
  endif()
endif()
set(_text "// Written by cmake/GitCommit.cmake at build time.\n#define GW_GIT_COMMIT \"${_commit}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" _old)
endif()
if(NOT _old STREQUAL _text)
  file(WRITE "${OUT}" "${_text}")
endif()
