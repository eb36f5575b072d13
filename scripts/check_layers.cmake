# The layering rule, checked: a library's files include headers of their own folder and of
# the folders below it, never of one beside or above it. Run as
#   cmake -DSOURCE_DIR=<top of the tree> -P scripts/check_layers.cmake
# (a test does it); it names every include that breaks the rule and fails.
#
# Each folder with the folders it may include. Keep this in step with the link lines in
# the folders' CMakeLists.txt.
set(LAYER_text "")
set(LAYER_sheet text)
set(LAYER_console text)
set(LAYER_editor text sheet console)
set(LAYER_calc text sheet console editor)
set(LAYER_report text sheet console editor)
set(LAYER_app text sheet console editor calc report)
set(LAYERS text sheet console editor calc report app)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: set SOURCE_DIR to the top of the tree")
endif()

set(broken "")
foreach(layer IN LISTS LAYERS)
  file(GLOB files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^#include \"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" used "${line}")
      if(used STREQUAL layer)
        continue()
      endif()
      list(FIND LAYER_${layer} ${used} allowed)
      if(allowed EQUAL -1)
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
        string(APPEND broken "  ${shown}: ${line} (${layer}/ may use: ${LAYER_${layer}})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(broken)
  message(FATAL_ERROR "A library includes a header of a library beside or above it:\n"
                      "${broken}Move the shared part down to a layer both may use.")
endif()
