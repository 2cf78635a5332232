# The Debian package (scripts/paket): CPack's DEB generator packs what `cmake --install` puts
# below /usr, with the shared-library dependencies dpkg-shlibdeps finds in the programs and
# modules, and the packages the program starts or loads at run time.
set(FEROLITH_BETREUER "Ferolith <ferolith@example.org>"
    CACHE STRING "maintainer of the Debian package, as \"Name <address>\"")

# Debian's changelog and copyright of the package, the changelog compressed as Debian wants it.
configure_file(${CMAKE_SOURCE_DIR}/paket/changelog.in ${CMAKE_BINARY_DIR}/share/doc/ferolith/changelog
               @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/share/doc/ferolith/changelog.gz
  COMMAND ${FEROLITH_GZIP} -9n -f -k ${CMAKE_BINARY_DIR}/share/doc/ferolith/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/share/doc/ferolith/changelog
  COMMENT "Änderungsliste des Pakets")
add_custom_target(ferolith_aenderungen ALL DEPENDS ${CMAKE_BINARY_DIR}/share/doc/ferolith/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/paket/copyright ${CMAKE_BINARY_DIR}/share/doc/ferolith/changelog.gz
        DESTINATION share/doc/ferolith)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ferolith)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${FEROLITH_BETREUER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wire antenna modelling by the method of moments")
# The extended description, below the summary; CPack indents its lines and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Ferolith describes a wire antenna as NEC-2 cards whose fields are formulas
over named variables, runs a calculation kernel (nec2c) on it and shows
impedance, SWR, gain, radiation pattern, currents and near field, with a
frequency sweep, an optimiser, model checks and a kernel self-test. Its
window speaks German.

The package also holds two Python extension modules for the
ground-interaction integrals of the solver kelvane.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# nec2c computes, Qt's German translations dress its dialogs, the modules are built for Debian's
# python3 3.11, which also runs the solver's installation.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "nec2c, qt6-translations-l10n, python3 (>= 3.11~), python3 (<< 3.12)")
# What only the solver a user installs later from the window needs: the virtual environment
# "Installieren" makes (Debian's python3 makes one only with python3-venv; without it the
# program says so), NumPy and SciPy for the modules it imports, zsh for its wrappers. The
# program, a run without a window and nec2c work without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-venv, python3-numpy, python3-scipy, zsh")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
