# tidewell_<version>_<architecture>.deb in <build>/packages, made on request
# (cmake --build BUILD --target tidewell_deb): a staged install of the plug-in bundles and
# tidewell-render with the prefix /usr, the man page and the documentation, with the
# dependencies dpkg-shlibdeps finds from the binaries.

# Only the package installs the command-line tool; cmake --install leaves it in the build.
install(TARGETS tidewell-render RUNTIME DESTINATION bin COMPONENT package EXCLUDE_FROM_ALL)

set(TIDEWELL_PACKAGE_DIR "${CMAKE_BINARY_DIR}/packages" CACHE INTERNAL
    "Where the build writes its packages")
add_custom_target(tidewell_deb
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/debian/make-deb.sh" "${CMAKE_BINARY_DIR}"
            "${PROJECT_SOURCE_DIR}" "${PROJECT_VERSION}" "Quenmark <${TIDEWELL_MAKER_EMAIL}>"
            "${TIDEWELL_MAKER_URL}" "${TIDEWELL_PACKAGE_DIR}"
    COMMENT "Debian package of Tidewell ${PROJECT_VERSION}"
    VERBATIM)
add_dependencies(tidewell_deb Tidewell Tidewell_lv2 tidewell-render tidewell_factory_presets)
