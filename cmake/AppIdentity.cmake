# Reads the program's identity from src/ui/AppInfo.h, the one place that names the program,
# its maker and its web site, for the files that describe the installed program (desktop
# entry, AppStream metainfo, manual page, Debian packages). Sets OEE_PROGRAM_NAME,
# OEE_MAKER_LINE, OEE_MAKER (the maker line without its years) and OEE_WEB_SITE.

set(_appinfo ${PROJECT_SOURCE_DIR}/src/ui/AppInfo.h)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_appinfo})
file(READ ${_appinfo} _appinfo_text)

function(_oee_appinfo_text name out)
  if(NOT _appinfo_text MATCHES "QString ${name} = QStringLiteral\\(\"([^\"]+)\"\\);")
    message(FATAL_ERROR "AppInfo.h: no text ${name} = QStringLiteral(\"...\")")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

_oee_appinfo_text(programName OEE_PROGRAM_NAME)
_oee_appinfo_text(makerLine OEE_MAKER_LINE)
_oee_appinfo_text(webSite OEE_WEB_SITE)
_oee_appinfo_text(version _appinfo_version)
string(REGEX REPLACE " *[0-9]+(-[0-9]+)?$" "" OEE_MAKER "${OEE_MAKER_LINE}")

# The window shows "ver. <major>.<minor>"; it must name the version the packages carry.
if(NOT _appinfo_version STREQUAL "ver. ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
  message(FATAL_ERROR "AppInfo.h shows \"${_appinfo_version}\", but the project's version is "
                      "${PROJECT_VERSION}: change both together")
endif()
unset(_appinfo)
unset(_appinfo_text)
unset(_appinfo_version)

# The Debian packages: the program, and the utility library's development files.
set(OEE_PROGRAM_PACKAGE oee)
set(OEE_DEV_PACKAGE liboeeutil-dev)
# Each install component becomes one package, in this order.
set(OEE_PACKAGE_COMPONENTS program development)
set(OEE_PACKAGE_NAMES ${OEE_PROGRAM_PACKAGE} ${OEE_DEV_PACKAGE})
string(REGEX REPLACE "^https?://([^/]+).*" "\\1" _web_host "${OEE_WEB_SITE}")
set(OEE_PACKAGE_MAINTAINER "${OEE_MAKER} <oee@${_web_host}>"
    CACHE STRING "The Maintainer field of the Debian packages")
unset(_web_host)
