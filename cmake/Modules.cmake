# One static library per source folder: every .cpp directly in the folder is part of it.
# Folders without sources yet become interface libraries, so dependents link either way.
function(gw_module NAME DIR)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${DIR}/*.cpp)
  if(_sources)
    add_library(${NAME} STATIC ${_sources})
    target_include_directories(${NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${NAME} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${NAME} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# One test program per test folder, each test registered with ctest.
function(gw_test_folder NAME DIR)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  # One label a program: a list would be split apart on its way into the discovered tests.
  set(_labels unit)
  if(ARG_LABELS)
    set(_labels ${ARG_LABELS})
  endif()
  add_executable(${NAME} ${_sources})
  target_include_directories(${NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${NAME} PRIVATE ${ARG_DEPS} gw_test_support GTest::gtest_main)
  gtest_discover_tests(${NAME} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
    # The machine's cache (navigation meshes) in the build tree: tests never touch the user's.
    PROPERTIES ENVIRONMENT "GW_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
    ENVIRONMENT_MODIFICATION "XDG_CACHE_HOME=set:${CMAKE_BINARY_DIR}/test-cache" LABELS "${_labels}")
endfunction()
