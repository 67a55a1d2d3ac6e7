# The headers of FOLDER, and only those, on TARGET's include path (SCOPE: PUBLIC or PRIVATE), still
# included as "FOLDER/name.h": the path is a folder of the build holding one link, FOLDER, to the
# source folder. A library sees the headers of what it links and nothing else, so an include
# that crosses the layers fails to compile.
function(arcade_own_headers target folder scope)
  set(headers "${CMAKE_BINARY_DIR}/include/${folder}")
  file(MAKE_DIRECTORY "${headers}")
  if(NOT EXISTS "${headers}/${folder}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${headers}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} "${headers}")
endfunction()

# One static library a folder, made of every .cpp below it.
# arcade_library(NAME FOLDER DEPS...) builds arcade_NAME from FOLDER.
function(arcade_library name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  add_library(arcade_${name} STATIC ${sources})
  arcade_own_headers(arcade_${name} ${folder} PUBLIC)
  target_link_libraries(arcade_${name} PUBLIC ${ARGN})
endfunction()

# One test executable a folder of tests/: tests/NAME/*.cpp becomes tests_NAME,
# linked against the given libraries and GoogleTest, with every case known to CTest.
function(arcade_tests name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(tests_${name} ${sources})
  target_link_libraries(tests_${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(tests_${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(tests_${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
