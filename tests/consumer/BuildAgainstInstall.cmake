# Installs the utility library's development files from BUILD_DIR into a fresh prefix under
# WORK_DIR, checks that the installed package names nothing of this tree and carries none of
# its warning or sanitizer flags, then configures, builds and runs this folder's project
# against it.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DGENERATOR=... [-DLINK_FLAGS=...] -P BuildAgainstInstall.cmake
foreach(var BUILD_DIR WORK_DIR GENERATOR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${status}): ${command}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --component development --prefix ${prefix})

file(GLOB_RECURSE targets_files ${prefix}/*/OeeUtilTargets*.cmake)
if(NOT targets_files)
  message(FATAL_ERROR "no OeeUtilTargets.cmake under ${prefix}")
endif()
get_filename_component(source_dir ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
foreach(file ${targets_files})
  file(READ ${file} text)
  foreach(leak "${source_dir}" "${BUILD_DIR}" oee_build_flags -fsanitize -Wall QT_NO_KEYWORDS)
    string(FIND "${text}" "${leak}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${file} names ${leak}")
    endif()
  endforeach()
endforeach()

run(${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/oee_util_consumer)
