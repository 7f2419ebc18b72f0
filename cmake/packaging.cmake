# The Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME peltar-norvdial)
set(CPACK_PACKAGE_VENDOR "peltar-norvdial developers")
set(CPACK_PACKAGE_CONTACT "peltar-norvdial developers <maintainers@peltar-norvdial.invalid>")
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
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (ncursesw, the C++ runtime) come from
# dpkg-shlibdeps; printing goes through the CUPS client tools, and the text
# and PDF output through the CUPS filters.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS cups-client)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups, cups-filters")

include(CPack)
