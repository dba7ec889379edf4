# cpack -G DEB: the installed tree as one Debian package. The libraries it links come from
# dpkg-shlibdeps; what it loads at run time without linking (database drivers, the SVG icon
# engine, Qt's Chinese translations, the pictures and fonts of its look) is named here.
set(CPACK_PACKAGE_NAME aftersales)
set(CPACK_PACKAGE_VENDOR "aftersales")
set(CPACK_PACKAGE_CONTACT "aftersales <service@aftersales.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "售后服务管理系统 - after-sales service of an appliance dealer")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Customers (one row per unit sold), installation and repair orders, return visits,\n"
       "complaints, goods catalogue, printed forms, workbook import and export, backup.\n"
       "One workstation uses an embedded database, several share a PostgreSQL server.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY aftersales)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6svg6, qt6-qpa-plugins, qt6-translations-l10n, tango-icon-theme, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, hicolor-icon-theme")
# Tests and benchmarks are not installed; only what install() names goes into the package.
include(CPack)
