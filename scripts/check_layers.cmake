# The layering rule, checked: a library's files include headers of their own folder and of
# the folders below it, never of one beside or above it, and its target links only the
# targets of those folders; and no file of text/ calls the file system. Run as
#   cmake -DSOURCE_DIR=<top of the tree> [-DLINK_TABLE=<build>/link_table.cmake]
#         -P scripts/check_layers.cmake
# (a test does it, with the link table the configure step writes); it names every include
# and every link that breaks the rule, and every file call in text/, and fails.
#
# Each folder with the folders it may use. Keep this in step with the link lines in the
# folders' CMakeLists.txt: the link side is checked against the same table, and a folder
# of the build that the table does not name fails too. An entry may also be one header,
# for headers of constants alone that are used beside their own folder.
cmake_minimum_required(VERSION 3.25)

set(LAYER_text "")
set(LAYER_files text)
set(LAYER_sheet text files)
set(LAYER_console text files)
# The in-memory terminal the tests drive the console with: no folder of the program may
# use it, so no other row names it.
set(LAYER_console/testing text files console)
set(LAYER_editor text files sheet console)
# What only computes or formats stands on the sheet alone.
set(LAYER_calc/formulas text files sheet)
set(LAYER_report/formats text files sheet)
set(LAYER_calc text files sheet console editor calc/formulas)
set(LAYER_report text files sheet console editor report/formats)
# The commands for scripts: no terminal, and the program's exit statuses.
set(LAYER_app/scripts text files sheet calc/formulas report/formats app/exit_status.h)
set(LAYER_app text files sheet console editor calc calc/formulas report report/formats app/scripts)
set(LAYERS text files sheet console console/testing editor calc/formulas report/formats calc report app/scripts app)

# Targets held to a stricter rule than their folder's: the demo writer links no terminal.
set(TARGET_RULE_flowe-demo text files sheet calc/formulas report/formats)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: set SOURCE_DIR to the top of the tree")
endif()

set(broken "")

# The includes, folder by folder: every source file of the program's folders belongs to a
# folder of the table.
foreach(layer IN LISTS LAYERS)
  if(NOT layer MATCHES "/")
    list(APPEND tops ${layer})
  endif()
endforeach()
foreach(top IN LISTS tops)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.cpp)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    get_filename_component(layer ${shown} DIRECTORY)
    if(NOT layer IN_LIST LAYERS)
      string(APPEND broken "  ${shown}: its folder ${layer}/ is not in the table\n")
      continue()
    endif()
    file(STRINGS ${file} includes REGEX "^#include \"[a-z_/]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" header "${line}")
      get_filename_component(used ${header} DIRECTORY)
      if(used STREQUAL layer OR used IN_LIST LAYER_${layer} OR header IN_LIST LAYER_${layer})
        continue()
      endif()
      string(APPEND broken "  ${shown}: ${line} (${layer}/ may use: ${LAYER_${layer}})\n")
    endforeach()
  endforeach()
endforeach()

# text/ holds characters, numbers and names, never a file: a call that makes, replaces,
# syncs, removes or marks a file belongs in files/. A name that only ends in one of these
# is another call (iconv_open opens a character-set conversion, not a file) and passes.
set(FILE_CALLS open openat rename renameat2 fsync unlink unlinkat fsetxattr)
list(JOIN FILE_CALLS "|" file_calls)
file(GLOB_RECURSE text_files ${SOURCE_DIR}/text/*.h ${SOURCE_DIR}/text/*.cpp)
foreach(file IN LISTS text_files)
  file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
  file(STRINGS ${file} calls REGEX "(^|[^A-Za-z0-9_])(${file_calls})[ \t]*\\(")
  foreach(line IN LISTS calls)
    string(STRIP "${line}" line)
    string(APPEND file_calls_in_text "  ${shown}: ${line}\n")
  endforeach()
endforeach()

# The links, target by target, from the table the configure step wrote.
if(LINK_TABLE)
  include(${LINK_TABLE})
  foreach(folder IN LISTS FOLDERS)
    if(NOT folder IN_LIST LAYERS)
      string(APPEND broken "  ${folder}/: a folder of the build that is not in the table\n")
      continue()
    endif()
    foreach(target IN LISTS TARGETS_${folder})
      set(FOLDER_OF_${target} ${folder})
    endforeach()
  endforeach()
  foreach(folder IN LISTS FOLDERS)
    foreach(target IN LISTS TARGETS_${folder})
      if(DEFINED TARGET_RULE_${target})
        set(allowed ${TARGET_RULE_${target}})
      else()
        set(allowed ${folder} ${LAYER_${folder}})
      endif()
      list(FILTER allowed EXCLUDE REGEX "\\.h$")
      foreach(link IN LISTS LINKS_${target})
        if(NOT DEFINED FOLDER_OF_${link})
          continue()  # not one of ours
        endif()
        if(NOT FOLDER_OF_${link} IN_LIST allowed)
          string(APPEND broken "  ${target} (${folder}/) links ${link} of ${FOLDER_OF_${link}}/"
                               " (may link: ${allowed})\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endif()

set(faults "")
if(broken)
  string(APPEND faults "A library uses a library beside or above it:\n"
                       "${broken}Move the shared part down to a layer both may use.\n")
endif()
if(file_calls_in_text)
  string(APPEND faults "text/ calls the file system:\n"
                       "${file_calls_in_text}Move that part to files/.\n")
endif()
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
