# What `make install` and the Debian package (`make deb`, CPack) put in place. Both get
# the program and its bash completion. `make install` adds the manual pages as they are,
# the English one and the French one (under man/fr, where `man -L fr flowe` finds it); the
# package has them gzipped, with the changelog and the copyright file, as Debian wants
# them, and Depends worked out from the binary by dpkg-shlibdeps.

# The manual pages' headers carry the project's one version.
configure_file(doc/flowe.1 ${PROJECT_BINARY_DIR}/flowe.1 @ONLY)
configure_file(doc/fr/flowe.1 ${PROJECT_BINARY_DIR}/fr/flowe.1 @ONLY)

# gzip -n: no name or time stamp inside, so the same page gives the same package.
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/flowe.1.gz ${PROJECT_BINARY_DIR}/fr/flowe.1.gz
         ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND sh -c "gzip -9n < \"$0\" > flowe.1.gz && gzip -9n < \"$1\" > fr/flowe.1.gz && gzip -9n < \"$2\" > changelog.gz"
          ${PROJECT_BINARY_DIR}/flowe.1 ${PROJECT_BINARY_DIR}/fr/flowe.1
          ${PROJECT_SOURCE_DIR}/dist/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/flowe.1 ${PROJECT_BINARY_DIR}/fr/flowe.1
          ${PROJECT_SOURCE_DIR}/dist/changelog
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  VERBATIM)
add_custom_target(flowe_debian_docs ALL DEPENDS ${PROJECT_BINARY_DIR}/flowe.1.gz
                                                ${PROJECT_BINARY_DIR}/fr/flowe.1.gz
                                                ${PROJECT_BINARY_DIR}/changelog.gz)

install(TARGETS flowe RUNTIME DESTINATION bin COMPONENT program)
install(FILES dist/flowe.bash DESTINATION share/bash-completion/completions RENAME flowe
        COMPONENT program)
install(FILES ${PROJECT_BINARY_DIR}/flowe.1 DESTINATION share/man/man1 COMPONENT manual)
install(FILES ${PROJECT_BINARY_DIR}/fr/flowe.1 DESTINATION share/man/fr/man1 COMPONENT manual)
install(FILES ${PROJECT_BINARY_DIR}/flowe.1.gz DESTINATION share/man/man1
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_BINARY_DIR}/fr/flowe.1.gz DESTINATION share/man/fr/man1
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz dist/copyright DESTINATION share/doc/flowe
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME flowe)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_PACKAGE_CONTACT "Fernlowe developers <fernlowe@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "travel-expense tracker for text terminals")
set(CPACK_PACKAGE_DESCRIPTION
    "Fernlowe keeps the travel expenses of one trip in a small file: twenty\n"
    "expense records and the odometer reading at the start of the trip. It\n"
    "splits sales taxes out of totals, turns odometer readings into a mileage\n"
    "expense, and writes a printable claim form and a comma-delimited file.\n"
    "It runs in any Linux terminal.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # flowe_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# One package of the program and the Debian documents; the plain manual page stays out.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL program debian)
include(CPack)
