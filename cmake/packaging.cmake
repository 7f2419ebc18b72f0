# The Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME peltar-norvdial)
set(CPACK_PACKAGE_VENDOR "The PELTAR and NORVDIAL developers")
set(CPACK_PACKAGE_CONTACT "The PELTAR and NORVDIAL developers <maintainers@peltar-norvdial.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "mailing labels and envelopes from merge data, and a Hayes modem dialer")
set(CPACK_PACKAGE_DESCRIPTION
    "peltar prints mailing labels, up to six across, or envelopes from a
comma-separated merge data file or typed addresses, with printer control
codes, options files and help for every screen.
norvdial dials telephone numbers through a Hayes-compatible modem on a serial
port by long-distance rules, with a dumb terminal, capture, XModem send and
receive, auto answer and a setup screen.
helplib builds and checks the help libraries (ARC archives) peltar reads.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# A package revision of its own, so the package's changelog is
# changelog.Debian beside the project's changelog.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (ncursesw, cairo, fontconfig, the C++
# runtime) come from dpkg-shlibdeps; printing goes through the CUPS client
# tools, and typeset pages are set in DejaVu Sans Mono unless told otherwise.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS cups)

# The copyright file is LICENSE under a line naming the package; the
# changelogs are CHANGELOG.md as it is and in Debian's form.
set(package_doc ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
set(package_docs ${PROJECT_BINARY_DIR}/package-docs)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
file(WRITE ${package_docs}/copyright
     "${CPACK_PACKAGE_NAME}: peltar, norvdial and helplib\n\n${license_text}")
add_custom_command(
  OUTPUT ${package_docs}/changelog.Debian.gz ${package_docs}/changelog.gz
  COMMAND sh -c "sh \"$1\" \"$2\" \"$3\" \"$4\" \"$5\" | gzip -9n > \"$6\""
          sh ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.sh ${PROJECT_SOURCE_DIR}/CHANGELOG.md
          ${CPACK_PACKAGE_NAME} ${CPACK_DEBIAN_PACKAGE_RELEASE} ${CPACK_PACKAGE_CONTACT}
          ${package_docs}/changelog.Debian.gz
  COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/CHANGELOG.md
          ${package_docs}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.sh
  VERBATIM)
add_custom_target(package_docs ALL
  DEPENDS ${package_docs}/changelog.Debian.gz ${package_docs}/changelog.gz)
install(FILES ${package_docs}/copyright ${package_docs}/changelog.Debian.gz
              ${package_docs}/changelog.gz
        DESTINATION ${package_doc})

include(CPack)
