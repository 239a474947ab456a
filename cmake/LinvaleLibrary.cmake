# linvale_add_c_library: one of Linvale's shared libraries with a C API.
#
#   linvale_add_c_library(NAME target
#     SOURCES src/a.cpp ...
#     PUBLIC_HEADERS include/linvale/x.h ...   installed under include/<HEADER_DIR>
#     HEADER_DIR linvale
#     EXPORTS tests/exported_symbols.txt        the names the library exports
#     API_MACRO LINVALE_API                     the visibility macro of the headers
#     BUILDING_DEFINE LINVALE_BUILDING_LIBRARY  defined while the library is compiled
#     [OUTPUT_NAME name] [LIBRARIES lib ...])
#
# Builds the sources once as objects, compiled with hidden visibility and
# BUILDING_DEFINE (a private definition: clients never see it), and links
# them into
#   - the shared library `target` (alias Linvale::target), whose dynamic
#     symbols are exactly the names of EXPORTS, through a version script made
#     from that list, and which leaves no symbol unresolved;
#   - the static archive `target_static`, for white-box tests, which also
#     sees the private sources folder `src/`.
# Installs the library and the public headers with GNUInstallDirs, and adds
# the test `target_exported_symbols`: the library exports the list, and the
# headers declare with API_MACRO exactly the list, so an export is never
# lost or added by accident.
include(GNUInstallDirs)

function(linvale_add_c_library)
  cmake_parse_arguments(L "" "NAME;HEADER_DIR;EXPORTS;API_MACRO;BUILDING_DEFINE;OUTPUT_NAME"
                        "SOURCES;PUBLIC_HEADERS;LIBRARIES" ${ARGN})
  set(objects ${L_NAME}_objects)
  add_library(${objects} OBJECT ${L_SOURCES})
  set_target_properties(${objects} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_definitions(${objects} PRIVATE ${L_BUILDING_DEFINE})
  target_include_directories(${objects}
    PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${objects} PUBLIC ${L_LIBRARIES})
  linvale_warnings(${objects})

  add_library(${L_NAME} SHARED $<TARGET_OBJECTS:${objects}>)
  add_library(Linvale::${L_NAME} ALIAS ${L_NAME})
  set_target_properties(${L_NAME} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  if(L_OUTPUT_NAME)
    set_target_properties(${L_NAME} PROPERTIES OUTPUT_NAME ${L_OUTPUT_NAME})
  endif()
  target_include_directories(${L_NAME} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${L_NAME} PUBLIC ${L_LIBRARIES})
  # Only the names of the C API leave the library, whatever the compiler
  # does with the templates of the standard library.
  # The version script is made when CMake configures: a change of the list
  # configures again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${L_EXPORTS})
  file(STRINGS ${L_EXPORTS} exports REGEX "^[^#]")
  list(JOIN exports ";\n    " export_lines)
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${L_NAME}.map)
  file(CONFIGURE OUTPUT ${map} CONTENT "{\n  global:\n    ${export_lines};\n  local: *;\n};\n")
  target_link_options(${L_NAME} PRIVATE -Wl,--version-script=${map})
  set_target_properties(${L_NAME} PROPERTIES LINK_DEPENDS ${map})
  linvale_no_undefined(${L_NAME})

  add_library(${L_NAME}_static STATIC $<TARGET_OBJECTS:${objects}>)
  target_link_libraries(${L_NAME}_static PUBLIC ${objects} ${L_LIBRARIES})
  target_include_directories(${L_NAME}_static PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)

  install(TARGETS ${L_NAME}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${L_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${L_HEADER_DIR})

  if(LINVALE_BUILD_TESTS)
    set(headers "")
    foreach(header IN LISTS L_PUBLIC_HEADERS)
      list(APPEND headers ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    endforeach()
    add_test(NAME ${L_NAME}_exported_symbols
      COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${L_NAME}> -DEXPECTED=${L_EXPORTS}
              "-DHEADERS=${headers}" -DAPI_MACRO=${L_API_MACRO}
              -P ${PROJECT_SOURCE_DIR}/cmake/CheckExports.cmake)
  endif()
endfunction()
