# Shared compiler settings and the test registration helper.

include(GoogleTest)

set(LINVALE_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(LINVALE_WERROR)
  list(APPEND LINVALE_WARNINGS -Werror)
endif()

# Applies the project's warning set to a target.
function(linvale_warnings target)
  target_compile_options(${target} PRIVATE ${LINVALE_WARNINGS})
endfunction()

# linvale_add_test(NAME name SOURCES ... LIBRARIES ...)
# Builds one GoogleTest executable and registers its cases with CTest. Each
# test runs in its own temporary settings store so that nothing touches the
# user's real hives.
function(linvale_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  linvale_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBRARIES} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    LINVALE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    LINVALE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "LINVALE_MACHINE_HIVE=${CMAKE_BINARY_DIR}/test-hives/machine.reg;LINVALE_USER_HIVE=${CMAKE_BINARY_DIR}/test-hives/user.reg;XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-state")
endfunction()
