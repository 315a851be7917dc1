# The loader resolves a static import by searching the executable's own
# folder before System32 unless the DLL is a KnownDLL, and the installer runs
# from a download folder that others can write to. So the only static
# imports are DLLs on the KnownDLLs list (HKLM\SYSTEM\CurrentControlSet\
# Control\Session Manager\KnownDLLs) of every Windows the installer runs on;
# every other DLL is delay-loaded, and the hook in base/system_library.cc
# loads it from System32 only.
#
# KnownDLLs of clean installs that matter here:
#   Windows 7:     advapi32 gdi32 kernel32 msvcrt ole32 oleaut32 shell32
#                  shlwapi user32 wininet (and others we do not import)
#   Windows 8-11:  advapi32 gdi32 kernel32 msvcrt ole32 oleaut32 shell32
#                  shlwapi user32 (10 and 11 add gdiplus; wininet is gone)
#   XP and Vista:  advapi32 gdi32 kernel32 ole32 oleaut32 shell32 user32
# Static imports: kernel32 user32 gdi32 advapi32 ole32 shell32 and msvcrt.
# msvcrt is missing from XP's list but cannot wait: the C runtime runs before
# any of our code. On XP and Vista the relaunch from a fresh folder
# (system/secure_dll_search.cc) covers it. Everything below is delay-loaded,
# shlwapi too since it is not on every list, and oleaut32 although it is one:
# only a screen reader's questions need it, and mapping it delays the window.
# imm32, a KnownDLL as well, serves one call that turns input methods off.
set(LITE_DELAY_LOADED_DLLS
  comctl32 crypt32 gdiplus imm32 msimg32 oleacc oleaut32 shlwapi uxtheme version winhttp wininet
  wintrust)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # GNU ld 2.40 drops the code of an i386 import-library member when only its
  # __imp_ pointer is referenced, as calls to functions declared dllimport do.
  # In a delay-import library that code is the lazy stub the pointer starts
  # out at: dropped, the pointer stays null and the first call jumps to 0.
  # Declared without dllimport, calls go through the stub's symbol and keep
  # it (plain imports then cost one jump more).
  add_compile_definitions(DECLSPEC_IMPORT=)
  set(_lite_imp_prefix "__imp__")
  # stdcall names keep their "@N" in the symbols; -k drops it from the name
  # looked up in the DLL.
  set(_lite_dlltool_flags -k)
else()
  set(_lite_imp_prefix "__imp_")
  set(_lite_dlltool_flags)
endif()
string(REGEX REPLACE "-dlltool$" "-nm" _lite_nm "${CMAKE_DLLTOOL}")

# Generated at configure time from the toolchain's import libraries: lists
# every function of <name>.dll, so any import the code adds is delay-loaded
# without touching this file.
foreach(_name ${LITE_DELAY_LOADED_DLLS})
  set(_implib "${CMAKE_FIND_ROOT_PATH}/lib/lib${_name}.a")
  set(_def "${CMAKE_BINARY_DIR}/delay_imports/${_name}.def")
  set(_lib "${CMAKE_BINARY_DIR}/delay_imports/lib${_name}_delay.a")
  if(NOT EXISTS "${_implib}")
    message(FATAL_ERROR "No import library ${_implib}")
  endif()
  if(NOT EXISTS "${_lib}" OR "${_implib}" IS_NEWER_THAN "${_lib}"
     OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${_lib}")
    execute_process(COMMAND ${_lite_nm} "${_implib}" OUTPUT_VARIABLE _symbols
                    RESULT_VARIABLE _status)
    if(NOT _status EQUAL 0)
      message(FATAL_ERROR "${_lite_nm} ${_implib} failed")
    endif()
    string(REGEX MATCHALL " I ${_lite_imp_prefix}[^\n]+" _imports "${_symbols}")
    set(_text "LIBRARY ${_name}.dll\nEXPORTS\n")
    foreach(_import ${_imports})
      string(REPLACE " I ${_lite_imp_prefix}" "" _export "${_import}")
      string(APPEND _text "  ${_export}\n")
    endforeach()
    file(WRITE "${_def}" "${_text}")
    execute_process(COMMAND ${CMAKE_DLLTOOL} ${_lite_dlltool_flags} -d "${_def}" -y "${_lib}"
                            -D ${_name}.dll
                    RESULT_VARIABLE _status)
    if(NOT _status EQUAL 0)
      message(FATAL_ERROR "${CMAKE_DLLTOOL} could not make ${_lib}")
    endif()
  endif()
  add_library(lite_delay_${_name} STATIC IMPORTED GLOBAL)
  set_target_properties(lite_delay_${_name} PROPERTIES IMPORTED_LOCATION "${_lib}")
endforeach()

# Points the image's delay-import directory at the descriptors GNU ld leaves
# unannounced, so that tools and the planting test can read the table.
function(lite_announce_delay_imports target)
  # The table's terminator (base/system_library.cc) is referenced by nothing:
  # name it so that the linker keeps it.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_link_options(${target} PRIVATE -Wl,--undefined=_lite_delay_import_descriptors_end)
  else()
    target_link_options(${target} PRIVATE -Wl,--undefined=lite_delay_import_descriptors_end)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND python3 ${CMAKE_SOURCE_DIR}/cmake/set_delay_import_directory.py
            $<TARGET_FILE:${target}> $<TARGET_FILE_DIR:${target}>/${target}.map
    VERBATIM)
endfunction()
