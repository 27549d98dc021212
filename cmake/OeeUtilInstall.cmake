# Installs the utility library (with the platform layer it builds on) as the CMake package
# OeeUtil: headers under include/oee, static libraries, and OeeUtil::<name> targets, so that
# another project writes
#   find_package(OeeUtil REQUIRED)
#   target_link_libraries(app PRIVATE OeeUtil::valtorx)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(oee_util_targets oee_platform oee_platform_gui oee_platform_db oee_util oee_util_gui oee_util_db
                     oee_valtorx)
foreach(target ${oee_util_targets})
  string(REGEX REPLACE "^oee_" "" name ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  # The same names inside this build, for a project that adds this one as a subdirectory.
  add_library(OeeUtil::${name} ALIAS ${target})
endforeach()

set(oee_util_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/OeeUtil)
install(TARGETS ${oee_util_targets} EXPORT OeeUtilTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/oee)
foreach(dir platform util)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/${dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/oee
          COMPONENT development FILES_MATCHING PATTERN "*.h")
endforeach()
install(EXPORT OeeUtilTargets NAMESPACE OeeUtil:: DESTINATION ${oee_util_cmake_dir} COMPONENT development)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/OeeUtilConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/OeeUtilConfig.cmake INSTALL_DESTINATION ${oee_util_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/OeeUtilConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/OeeUtilConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/OeeUtilConfigVersion.cmake
        DESTINATION ${oee_util_cmake_dir} COMPONENT development)
