# cmake -DBUILD_DIR=... -DWORK_DIR=... -P install_prefix_test.cmake
#
# Installs the build into a temporary prefix, staged under DESTDIR so that a file meant for
# a folder outside the prefix lands in the stage instead of the system. Every staged file
# must lie under the prefix, the udev rule in PREFIX/lib/udev/rules.d, and the installed
# tovikctl must find that rule and say how to activate it.
foreach(var BUILD_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(stage "${WORK_DIR}/stage")
set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${stage}")

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${stage}" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

file(GLOB_RECURSE staged LIST_DIRECTORIES false "${stage}/*")
if(NOT staged)
  message(FATAL_ERROR "nothing was installed")
endif()
foreach(file IN LISTS staged)
  string(FIND "${file}" "${stage}${prefix}/" at)
  if(NOT at EQUAL 0)
    string(REPLACE "${stage}" "" meant "${file}")
    message(FATAL_ERROR "installed outside the prefix ${prefix}: ${meant}")
  endif()
endforeach()

set(rule "${stage}${prefix}/lib/udev/rules.d/70-tovik.rules")
if(NOT EXISTS "${rule}")
  message(FATAL_ERROR "the udev rule is not at ${prefix}/lib/udev/rules.d")
endif()

# The installed tovikctl, staged where it was installed, finds its rule beside it.
execute_process(COMMAND "${stage}${prefix}/bin/tovikctl" --virtual-keyboard doctor
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tovikctl doctor failed (${result}):\n${output}${errors}")
endif()
set(active FALSE)
foreach(folder /etc/udev/rules.d /usr/lib/udev/rules.d /lib/udev/rules.d)
  if(EXISTS "${folder}/70-tovik.rules")
    set(active TRUE)
  endif()
endforeach()
if(active)
  set(expected "All well")
else()
  set(expected "  sudo cp ${rule} /etc/udev/rules.d/\n  sudo udevadm control --reload\n  sudo udevadm trigger\n")
endif()
string(FIND "${output}" "${expected}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "tovikctl doctor does not say\n${expected}\nIt says:\n${output}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
