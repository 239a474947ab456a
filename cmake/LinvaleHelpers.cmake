# Shared compiler settings and the test registration helper.

include(GoogleTest)

set(LINVALE_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
# GCC 12 in a Release build (-O3) takes the string library's own insert, as
# in "x" + std::string(...), for copies that overlap where none can: that
# check is left to Clang's builds and to AddressSanitizer.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND LINVALE_WARNINGS -Wno-restrict)
endif()
if(LINVALE_WERROR)
  list(APPEND LINVALE_WARNINGS -Werror)
endif()

# Applies the project's warning set to a target.
function(linvale_warnings target)
  target_compile_options(${target} PRIVATE ${LINVALE_WARNINGS})
endfunction()

# A shared library leaves no symbol unresolved (the sanitizer runtimes are
# linked into the executables only, so not under sanitizers).
function(linvale_no_undefined target)
  if(NOT LINVALE_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# A German locale (decimal comma) for the tests that check that no file
# follows the user's locale; made with localedef into the build tree, so no
# system locale needs to be installed.
set(LINVALE_TEST_LOCALES ${CMAKE_BINARY_DIR}/test-locales)
find_program(LOCALEDEF localedef)
if(LOCALEDEF AND NOT EXISTS ${LINVALE_TEST_LOCALES}/de_DE.UTF-8)
  file(MAKE_DIRECTORY ${LINVALE_TEST_LOCALES})
  execute_process(COMMAND ${LOCALEDEF} -i de_DE -f UTF-8 ${LINVALE_TEST_LOCALES}/de_DE.UTF-8
                  RESULT_VARIABLE _localedef_result OUTPUT_QUIET ERROR_QUIET)
endif()

# The temporary folder of the tests (the calculation log's fallback folder).
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-tmp)

# linvale_add_test(NAME name SOURCES ... LIBRARIES ... [LIBRARY_STATE])
# Builds one GoogleTest executable and registers its cases with CTest. The
# shared main() points the settings hives into the build tree, so that
# nothing touches the real ones; tests that write settings use folders of
# their own. LIBRARY_STATE (executables that link the core library) adds the
# listener that fails a test which leaves a job slot behind and resets the
# library's switches after every test.
function(linvale_add_test)
  cmake_parse_arguments(T "LIBRARY_STATE" "NAME" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/test_main.cpp)
  if(T_LIBRARY_STATE)
    target_compile_definitions(${T_NAME} PRIVATE LINVALE_TEST_LIBRARY_STATE)
  endif()
  linvale_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBRARIES} GTest::gtest)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/test_support)
  target_compile_definitions(${T_NAME} PRIVATE
    LINVALE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    LINVALE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    LINVALE_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60)
endfunction()
