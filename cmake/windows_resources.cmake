# What Windows shows of a Strevo program, for every executable of the Windows build.
#
#   strevo_windows_resources(<target> DESCRIPTION "<text>" [CONSOLE])
#
# compiles into <target> (with windres, CMake's RC language) one resource script holding
# - the application manifest: asInvoker, the supported Windows versions and, unless CONSOLE,
#   version 6 of the common controls and per-monitor DPI awareness (version 2, falling back
#   to the system's DPI on older Windows);
# - the application icon (src/app/win32/resources/strevo.ico, made by make_icon.py there);
# - the version information: product Strevo, file and product version PROJECT_VERSION, the
#   DESCRIPTION (Explorer and the Task Manager show it as the program's name), the company
#   and copyright lines of LICENSE and the file name.
# CONSOLE is for a console program: it draws no window, so its manifest claims nothing about
# controls or DPI.
#
#   strevo_add_windows_resources_test(<target>)
#
# registers <target>_resources, a CTest test that reads those resources back out of the
# built executable (tests/app/win32/check_resources.py, on the build machine).
set(STREVO_RESOURCE_DIR ${PROJECT_SOURCE_DIR}/src/app/win32/resources)

# The copyright line of LICENSE, whose holder is also the version information's company.
function(strevo_copyright_holder copyright_out company_out)
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE line REGEX "^Copyright " LIMIT_COUNT 1)
  if(NOT line MATCHES "^Copyright \\(c\\) [0-9-]+ (.+)$")
    message(FATAL_ERROR "LICENSE has no line 'Copyright (c) YEAR HOLDER'")
  endif()
  set(${company_out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${copyright_out} "${line}. MIT License." PARENT_SCOPE)
endfunction()

function(strevo_windows_resources target)
  cmake_parse_arguments(ARG "CONSOLE" "DESCRIPTION" "" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "strevo_windows_resources(${target} DESCRIPTION \"text\" [CONSOLE])")
  endif()
  # The text goes into the resource script as it is: no quotes, no escapes, no code page.
  if(NOT ARG_DESCRIPTION MATCHES "^[A-Za-z0-9 ,.()'+:;/_-]+$")
    message(FATAL_ERROR "strevo_windows_resources(${target}): the DESCRIPTION may hold "
                        "letters, digits, blanks and ,.()'+:;/_- only")
  endif()
  get_target_property(window_program ${target} WIN32_EXECUTABLE)
  if(ARG_CONSOLE AND window_program)
    message(FATAL_ERROR "strevo_windows_resources(${target}): CONSOLE, but ${target} is WIN32")
  endif()

  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(STREVO_RESOURCE_TARGET ${target})
  set(STREVO_RESOURCE_FILE ${output_name}${CMAKE_EXECUTABLE_SUFFIX})
  set(STREVO_RESOURCE_DESCRIPTION "${ARG_DESCRIPTION}")
  set(parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH}
            ${PROJECT_VERSION_TWEAK})
  list(APPEND parts 0 0 0 0)
  list(SUBLIST parts 0 4 parts)
  list(JOIN parts "," STREVO_RESOURCE_VERSION_COMMAS)
  list(JOIN parts "." STREVO_RESOURCE_VERSION_DOTS)
  strevo_copyright_holder(STREVO_RESOURCE_COPYRIGHT STREVO_RESOURCE_COMPANY)
  set(STREVO_RESOURCE_WINDOW_PARTS "")
  if(NOT ARG_CONSOLE)
    file(READ ${STREVO_RESOURCE_DIR}/window.manifest.part STREVO_RESOURCE_WINDOW_PARTS)
  endif()
  # Read here rather than by configure_file: CMake runs again when they change.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${STREVO_RESOURCE_DIR}/window.manifest.part ${PROJECT_SOURCE_DIR}/LICENSE)

  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(STREVO_RESOURCE_MANIFEST ${out}/${output_name}.manifest)
  set(STREVO_RESOURCE_ICON ${STREVO_RESOURCE_DIR}/strevo.ico)
  set(STREVO_RESOURCE_IDS ${STREVO_RESOURCE_DIR}/resource_ids.h)
  configure_file(${STREVO_RESOURCE_DIR}/program.manifest.in ${STREVO_RESOURCE_MANIFEST} @ONLY)
  configure_file(${STREVO_RESOURCE_DIR}/program.rc.in ${out}/${output_name}.rc @ONLY)
  # windres tells no dependencies: the script is compiled again when what it includes changes.
  set_source_files_properties(${out}/${output_name}.rc PROPERTIES
    OBJECT_DEPENDS "${STREVO_RESOURCE_MANIFEST};${STREVO_RESOURCE_ICON};${STREVO_RESOURCE_IDS}")
  target_sources(${target} PRIVATE ${out}/${output_name}.rc)
  set_target_properties(${target} PROPERTIES
    STREVO_RESOURCE_DESCRIPTION "${ARG_DESCRIPTION}" STREVO_RESOURCE_CONSOLE "${ARG_CONSOLE}")
endfunction()

function(strevo_add_windows_resources_test target)
  get_target_property(description ${target} STREVO_RESOURCE_DESCRIPTION)
  get_target_property(console ${target} STREVO_RESOURCE_CONSOLE)
  if(NOT description)
    message(FATAL_ERROR "strevo_add_windows_resources_test(${target}): no strevo_windows_resources")
  endif()
  set(kind --window)
  if(console)
    set(kind --console)
  endif()
  add_test(NAME ${target}_resources
    COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/app/win32/check_resources.py
            $<TARGET_FILE:${target}> ${kind} --version ${PROJECT_VERSION}
            --description ${description} --icon ${STREVO_RESOURCE_DIR}/strevo.ico)
  set_tests_properties(${target}_resources PROPERTIES TIMEOUT 60)
endfunction()
