# What `cmake --install` puts into a prefix, and how the installed pieces
# find each other:
#   bin/lkrva                            the tool
#   LIBDIR/liblkrva.so                   the server (LKRVA::lkrva)
#   LIBDIR/liblkrva_host.so              activation by identity (LKRVA::host)
#   LIBDIR/liblkrva_ui_fltk.so           the windowed user interface, when built
#   include/lkrva/*.h                    the published headers (LKRVA::headers)
#   LIBDIR/cmake/LKRVA/                  find_package(LKRVA)
#   LIBDIR/pkgconfig/lkrva.pc            pkg-config lkrva
#   share/man/man1/lkrva.1               the manual page, made from the help texts
#   share/bash-completion/completions/lkrva
# LIBDIR is GNUInstallDirs' choice: lib, or lib/<multiarch> for /usr on
# Debian. Included from the top-level CMakeLists.txt after src/.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The tool loads liblkrva.so with dlopen() and links liblkrva_host.so; both
# sit in LIBDIR, found relative to the tool wherever the prefix is moved.
file(RELATIVE_PATH lkrva_libdir_from_bindir ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(lkrva PROPERTIES INSTALL_RPATH "$ORIGIN/${lkrva_libdir_from_bindir}")
target_compile_definitions(lkrva PRIVATE LKRVA_LIBDIR_FROM_BINDIR="${lkrva_libdir_from_bindir}")
# The windowed module is looked for beside the module that loads it
# (liblkrva.so) and, from the tool, in the tool's LIBDIR.
target_compile_definitions(lkrva_ui_fltk_loader
                           PRIVATE LKRVA_LIBDIR_FROM_BINDIR="${lkrva_libdir_from_bindir}")

# Consumers name the targets LKRVA::lkrva, LKRVA::host and LKRVA::headers,
# in the tree (add_subdirectory) as after find_package.
# The libraries keep their plain names (no SONAME version): the registry
# and hosts name liblkrva.so itself, as a COM server is named by its file.
set_target_properties(lkrva_server PROPERTIES EXPORT_NAME lkrva)
set_target_properties(lkrva_host PROPERTIES EXPORT_NAME host)
set_target_properties(lkrva_include PROPERTIES EXPORT_NAME headers)
target_link_libraries(lkrva_server PUBLIC lkrva_include)
add_library(LKRVA::lkrva ALIAS lkrva_server)
add_library(LKRVA::host ALIAS lkrva_host)
add_library(LKRVA::headers ALIAS lkrva_include)

install(TARGETS lkrva RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS lkrva_server lkrva_host lkrva_include
  EXPORT LKRVATargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET lkrva_ui_fltk)
  install(TARGETS lkrva_ui_fltk LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/lkrva
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")

set(lkrva_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/LKRVA)
install(EXPORT LKRVATargets NAMESPACE LKRVA:: DESTINATION ${lkrva_cmake_dir})
# The build tree is a package too: find_package(LKRVA) with LKRVA_DIR set to
# the build folder links the libraries where they were built.
export(EXPORT LKRVATargets NAMESPACE LKRVA:: FILE ${PROJECT_BINARY_DIR}/LKRVATargets.cmake)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/LKRVAConfig.cmake.in
  ${PROJECT_BINARY_DIR}/LKRVAConfig.cmake INSTALL_DESTINATION ${lkrva_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/LKRVAConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/LKRVAConfig.cmake ${PROJECT_BINARY_DIR}/LKRVAConfigVersion.cmake
  DESTINATION ${lkrva_cmake_dir})

# lkrva.pc names its prefix relative to itself, so a prefix chosen at
# install time (cmake --install --prefix) or moved later still holds.
file(RELATIVE_PATH lkrva_prefix_from_pcdir ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" lkrva_prefix_from_pcdir "${lkrva_prefix_from_pcdir}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/lkrva.pc.in ${PROJECT_BINARY_DIR}/lkrva.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/lkrva.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The manual page and the bash completion are made from the tool's own help
# texts, so they list exactly the subcommands and options it has.
set(lkrva_man ${PROJECT_BINARY_DIR}/share/man/man1/lkrva.1)
set(lkrva_completion ${PROJECT_BINARY_DIR}/share/bash-completion/completions/lkrva)
add_custom_command(OUTPUT ${lkrva_man}
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/make-manpage.sh $<TARGET_FILE:lkrva> ${PROJECT_VERSION}
          ${lkrva_man}
  DEPENDS lkrva ${CMAKE_CURRENT_LIST_DIR}/make-manpage.sh
  COMMENT "Making the manual page lkrva.1 from the help texts")
add_custom_command(OUTPUT ${lkrva_completion}
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/make-completion.sh $<TARGET_FILE:lkrva> ${lkrva_completion}
  DEPENDS lkrva ${CMAKE_CURRENT_LIST_DIR}/make-completion.sh
  COMMENT "Making the bash completion of lkrva from the help texts")
add_custom_target(lkrva_docs ALL DEPENDS ${lkrva_man} ${lkrva_completion})
install(FILES ${lkrva_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${lkrva_completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
