# Installation of the runtime libraries: libnephora.so and libnephora_drawing.so with their
# versions and soname links, the public headers under include/nephora/ (same layout as src/,
# so "core/base/CloudBase.h" resolves with include/nephora on the include path), the CMake package
# (nephora::nephora: both libraries; nephora::core: the main library alone, which loads the
# drawing library when it first needs it; nephora::drawing) and nephora.pc with
# nephora-core.pc. Private headers (*_p.h, anything in an internal/ folder) and the design-time
# plug-in's sources stay behind; so does the test harness, which lives outside src/.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(NEPHORA_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/nephora)
set(NEPHORA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/nephora)

# The source folder is the include directory inside the build only; the installed target
# carries include/nephora instead.
get_target_property(_nephora_build_includes nephora INTERFACE_INCLUDE_DIRECTORIES)
set(_nephora_includes "$<INSTALL_INTERFACE:${NEPHORA_INSTALL_INCLUDEDIR}>")
foreach(_dir IN LISTS _nephora_build_includes)
  list(APPEND _nephora_includes "$<BUILD_INTERFACE:${_dir}>")
endforeach()
set_property(TARGET nephora PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${_nephora_includes}")
# The public headers need C++20; consumers get it from the targets.
target_compile_features(nephora INTERFACE cxx_std_20)
set_target_properties(nephora PROPERTIES EXPORT_NAME core)
set_target_properties(nephora_drawing PROPERTIES EXPORT_NAME drawing)
set_target_properties(nephora_all PROPERTIES EXPORT_NAME nephora)

install(TARGETS nephora nephora_drawing nephora_all EXPORT nephoraTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/ DESTINATION ${NEPHORA_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h"
  PATTERN "*_p.h" EXCLUDE
  PATTERN "internal" EXCLUDE
  PATTERN "design" EXCLUDE)

install(EXPORT nephoraTargets NAMESPACE nephora:: DESTINATION ${NEPHORA_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/nephoraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/nephoraConfig.cmake INSTALL_DESTINATION ${NEPHORA_INSTALL_CMAKEDIR})
# The soname carries the major version: another major version is another library.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/nephoraConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/nephoraConfig.cmake ${PROJECT_BINARY_DIR}/nephoraConfigVersion.cmake
  DESTINATION ${NEPHORA_INSTALL_CMAKEDIR})

# nephora.pc finds the prefix from its own place (${pcfiledir}), so an installed tree can be
# moved or staged with DESTDIR; absolute install folders are written as they are.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(NEPHORA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH _rel "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
  string(REGEX REPLACE "/$" "" _rel "${_rel}")
  set(NEPHORA_PC_PREFIX "\${pcfiledir}/${_rel}")
endif()
set(NEPHORA_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
set(NEPHORA_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
if(NOT IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(NEPHORA_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(NOT IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(NEPHORA_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
# nephora.pc links both libraries, nephora-core.pc the main library alone.
set(NEPHORA_PC_NAME nephora)
set(NEPHORA_PC_DESCRIPTION "C++20 library for talking to cloud and web services")
set(NEPHORA_PC_LIBS "-lnephora -lnephora_drawing")
configure_file(${CMAKE_CURRENT_LIST_DIR}/nephora.pc.in ${PROJECT_BINARY_DIR}/nephora.pc @ONLY)
set(NEPHORA_PC_NAME nephora-core)
set(NEPHORA_PC_DESCRIPTION
  "C++20 library for talking to cloud and web services, without linking its drawing library")
set(NEPHORA_PC_LIBS "-lnephora")
configure_file(${CMAKE_CURRENT_LIST_DIR}/nephora.pc.in ${PROJECT_BINARY_DIR}/nephora-core.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/nephora.pc ${PROJECT_BINARY_DIR}/nephora-core.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(NEPHORA_TESTS)
  # The consumer test builds against the installed library, so it links with the sanitizers
  # this build was made with.
  get_property(_nephora_options DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY COMPILE_OPTIONS)
  separate_arguments(_nephora_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
  list(APPEND _nephora_options ${_nephora_flags})
  list(FILTER _nephora_options INCLUDE REGEX "^-f(no-)?sanitize")
  list(JOIN _nephora_options " " _nephora_sanitize)
  add_test(NAME install COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/check-install.sh
    --build ${PROJECT_BINARY_DIR} --cxx ${CMAKE_CXX_COMPILER} --version ${PROJECT_VERSION}
    --libdir ${CMAKE_INSTALL_LIBDIR} --includedir ${NEPHORA_INSTALL_INCLUDEDIR}
    --flags "${_nephora_sanitize}")
  set_tests_properties(install PROPERTIES TIMEOUT 900)
endif()
