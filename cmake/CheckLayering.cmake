# Run as a test (cmake -DSOURCE_DIR=... -P CheckLayering.cmake): every folder
# of the product includes only its own headers and those of the layers below
# it, Qt only inside ui/framework/ and sdbus-c++ only inside nm/. The
# composition root (program/), the tools and the tests may include everything.
#
#   program -> ui -> shell -> adapter -> adapter/driver_library -> platform
#                              sim   -> adapter/driver_library -> platform
#                              nm    -> adapter/driver_library -> platform
#
# Inside ui/ the windows keep floors of their own: the main window (ui/) uses
# the tabs, each tab folder only what lies below the tabs, never another tab.
#
#   ui -> ui/station, ui/softap, ui/wps -> ui/shared -> ui/controls -> ui/framework
set(below_platform platform)
set(below_adapter_driver_library adapter/driver_library ${below_platform})
set(below_adapter adapter ${below_adapter_driver_library})
set(below_sim sim ${below_adapter_driver_library})
set(below_nm nm ${below_adapter_driver_library})
set(below_shell shell ${below_adapter})
set(below_ui_framework ui/framework ${below_shell})
set(below_ui_controls ui/controls ${below_ui_framework})
set(below_ui_shared ui/shared ${below_ui_controls})
set(below_ui_station ui/station ${below_ui_shared})
set(below_ui_softap ui/softap ${below_ui_shared})
set(below_ui_wps ui/wps ${below_ui_shared})
set(below_ui ui ui/station ui/softap ui/wps ${below_ui_shared})

# The layer a path inside the repository belongs to.
function(layer_of path out)
  if(path MATCHES "^(adapter/driver_library|ui/framework|ui/controls|ui/shared|ui/station|ui/softap|ui/wps)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    string(REGEX REPLACE "/.*" "" first "${path}")
    set(${out} ${first} PARENT_SCOPE)
  endif()
endfunction()

set(faults "")
foreach(folder platform adapter sim nm shell ui)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(file ${files})
    file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
    layer_of("${name}" layer)
    string(MAKE_C_IDENTIFIER "${layer}" key)
    set(allowed ${below_${key}})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${includes})
      if(line MATCHES "\"([^\"]+)\"")
        layer_of("${CMAKE_MATCH_1}" target)
        list(FIND allowed "${target}" index)
        if(index EQUAL -1)
          string(APPEND faults "  ${name}: ${line}\n")
        endif()
      elseif(line MATCHES "<Q" AND NOT name MATCHES "^ui/framework/")
        string(APPEND faults "  ${name}: ${line} (Qt stays inside ui/framework/)\n")
      elseif(line MATCHES "<sdbus" AND NOT name MATCHES "^nm/")
        string(APPEND faults "  ${name}: ${line} (sdbus-c++ stays inside nm/)\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes against the layering:\n${faults}")
endif()
