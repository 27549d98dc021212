# Two Debian packages from one configure, one per install component:
#   program      -> the calculator with its desktop entry, icons, metainfo and manual page
#   development  -> the utility library's headers, static libraries and CMake package
# scripts/package configures a Release build with the prefix /usr and runs cpack.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${OEE_PROGRAM_PACKAGE})
set(CPACK_PACKAGE_VENDOR "${OEE_MAKER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "${OEE_WEB_SITE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${OEE_PACKAGE_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OEE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SOURCE ${OEE_PROGRAM_PACKAGE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME ${OEE_PROGRAM_PACKAGE})
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION science)
# The shared libraries the program links come from dpkg-shlibdeps; Qt's platform plugins are
# loaded at run time, so no linked library names them.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The window is laid out in pixels for Arial; Liberation Sans has the same metrics. The journal
# opens its database through Qt SQL's Firebird driver, on the embedded engine by default; the
# calculator works on without them and says why the journal cannot open.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "fonts-liberation2, libqt6sql6-ibase, firebird3.0-server-core")
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION
    "Overall Equipment Effectiveness calculator for one production run
${OEE_PROGRAM_NAME} computes the Overall Equipment Effectiveness (OEE) of one
production run from its times in minutes, with a Polish user interface. Every
change recalculates availability, utilisation, quality and OEE, shown on a
dial, in a cascade chart of the time losses and in formulas; it also gives the
reserve and loss times, MTTR and MTBF, and fills the working time, the
quantity or the cycle time from the other figures.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${OEE_DEV_PACKAGE})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# Static libraries: what a consumer needs are the Qt development files its configuration finds.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "qt6-base-dev (>= ${OEE_QT_MIN_VERSION})")
# The database helper opens Firebird databases through Qt SQL's QIBASE driver.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_RECOMMENDS "libqt6sql6-ibase")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "utility library of ${OEE_PROGRAM_NAME} (development files)
Static C++20 libraries on Qt 6 with durations, colours and gradients, images,
dates, strings, files and settings files, system and shell helpers, bits and
a Firebird database helper, with their headers and a CMake package:
find_package(OeeUtil) gives the targets OeeUtil::valtorx, OeeUtil::util and
the others.")

include(CPack)
