# Installers for tests and demos, packed by qlmpack from the installer program
# QLMInstaller.exe and the script sources. The build packs them with its Linux qlmpack
# (build/host/qlmpack, tools/qlmpack/host), which writes the same bytes as qlmpack.exe
# without Wine.
#
#   qlm_add_installer(<target> CONFIG <lua> INSTALL <lua> [UNINSTALL <lua>]
#                     [OUTPUT_NAME <file name without .exe>]
#                     [SKIN <folder or .zip>] [PAYLOAD <.7z> | PAYLOAD_DIR <folder>]
#                     [ICON <.ico>]
#                     [UNINSTALLER <program file or target, e.g. QLMUninstaller>]
#                     [EXECUTION_LEVEL requireAdministrator|highestAvailable|asInvoker]
#                     [SIGN <command with {file}>] [DEFINES NAME=VALUE...]
#                     [DEPENDS <files or targets that make the inputs>] [EXCLUDE_FROM_ALL])
#
# CONFIG becomes "GLOBAL_VAR.LUAC", INSTALL "INSTSCRIPT.LUAC", UNINSTALL "UNINSTSCRIPT.LUAC",
# UNINSTALLER the resource "EXE"/"UNINSTALL.EXE"; PAYLOAD_DIR is packed into the payload
# archive; each of DEFINES sets a global before the configuration's own code runs. The
# installer lands in the runtime output folder (bin/) and <target> builds it (as part of the
# default build unless EXCLUDE_FROM_ALL). A PAYLOAD_DIR that the build makes needs the target
# or file that makes it in DEPENDS.
set(QLM_HOST_BUILD_DIR "${CMAKE_BINARY_DIR}/host")
set(QLM_HOST_QLMPACK "${QLM_HOST_BUILD_DIR}/qlmpack")

function(qlm_add_installer target)
  cmake_parse_arguments(I "EXCLUDE_FROM_ALL"
    "CONFIG;INSTALL;UNINSTALL;OUTPUT_NAME;SKIN;PAYLOAD;PAYLOAD_DIR;ICON;UNINSTALLER;EXECUTION_LEVEL;SIGN"
    "DEFINES;DEPENDS" ${ARGN})
  if(NOT I_CONFIG OR NOT I_INSTALL)
    message(FATAL_ERROR "qlm_add_installer(${target}): CONFIG and INSTALL are required")
  endif()
  if(I_PAYLOAD AND I_PAYLOAD_DIR)
    message(FATAL_ERROR "qlm_add_installer(${target}): PAYLOAD and PAYLOAD_DIR exclude each other")
  endif()
  set(name "${target}")
  if(I_OUTPUT_NAME)
    set(name "${I_OUTPUT_NAME}")
  endif()
  set(output "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}.exe")

  set(args --stub "$<TARGET_FILE:QLMInstaller>")
  set(depends QLMInstaller qlmpack_host "${QLM_HOST_QLMPACK}" ${I_DEPENDS})
  foreach(kind CONFIG INSTALL UNINSTALL SKIN PAYLOAD PAYLOAD_DIR ICON)
    if(NOT I_${kind})
      continue()
    endif()
    get_filename_component(input "${I_${kind}}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    string(TOLOWER "--${kind}" option)
    string(REPLACE "_" "-" option "${option}")
    list(APPEND args "${option}" "${input}")
    # A folder of the sources is followed file by file; one that the build makes comes with
    # what makes it in DEPENDS.
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${input}" made_by_build)
    if(IS_DIRECTORY "${input}" AND NOT made_by_build)
      file(GLOB_RECURSE folder_files CONFIGURE_DEPENDS "${input}/*")
      list(APPEND depends ${folder_files})
    elseif(NOT kind STREQUAL "PAYLOAD_DIR" AND NOT IS_DIRECTORY "${input}")
      list(APPEND depends "${input}")
    endif()
  endforeach()
  if(TARGET "${I_UNINSTALLER}")
    list(APPEND args --uninstaller "$<TARGET_FILE:${I_UNINSTALLER}>")
    list(APPEND depends ${I_UNINSTALLER})
  elseif(I_UNINSTALLER)
    get_filename_component(input "${I_UNINSTALLER}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND args --uninstaller "${input}")
    list(APPEND depends "${input}")
  endif()
  if(I_EXECUTION_LEVEL)
    list(APPEND args --execution-level "${I_EXECUTION_LEVEL}")
  endif()
  if(I_SIGN)
    list(APPEND args --sign "${I_SIGN}")
  endif()
  foreach(define ${I_DEFINES})
    list(APPEND args --define "${define}")
  endforeach()

  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${QLM_HOST_QLMPACK}" ${args} -o "${output}"
    DEPENDS ${depends}
    COMMENT "Packing ${name}.exe with qlmpack"
    VERBATIM)
  if(I_EXCLUDE_FROM_ALL)
    add_custom_target(${target} DEPENDS "${output}")
  else()
    add_custom_target(${target} ALL DEPENDS "${output}")
  endif()
endfunction()
