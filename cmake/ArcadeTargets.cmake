# One static library a folder, made of every .cpp below it.
# arcade_library(NAME FOLDER DEPS...) builds arcade_NAME from FOLDER.
function(arcade_library name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  add_library(arcade_${name} STATIC ${sources})
  target_include_directories(arcade_${name} PUBLIC "${CMAKE_SOURCE_DIR}")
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
