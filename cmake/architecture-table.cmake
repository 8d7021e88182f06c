# The table of architectures (tools/architectures.tsv), as CMake reads it:
# its first line that is not a comment names the fields.
# p2f_architectures(VARIABLE): the Debian names of its rows, in order.
function(p2f_architectures variable)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/architectures.tsv p2f_rows REGEX "^[^#]")
  list(POP_FRONT p2f_rows)
  set(p2f_names "")
  foreach(p2f_row IN LISTS p2f_rows)
    string(REGEX REPLACE "\t.*" "" p2f_name "${p2f_row}")
    list(APPEND p2f_names ${p2f_name})
  endforeach()
  set(${variable} ${p2f_names} PARENT_SCOPE)
endfunction()

# p2f_architecture_row(ARCH): ARCH's row, each field in p2f_row_FIELD, by
# the names of the table's first line that is not a comment.
function(p2f_architecture_row arch)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/architectures.tsv p2f_rows REGEX "^[^#]")
  list(POP_FRONT p2f_rows p2f_names)
  string(REPLACE "\t" ";" p2f_names "${p2f_names}")
  foreach(p2f_row IN LISTS p2f_rows)
    string(REPLACE "\t" ";" p2f_row "${p2f_row}")
    list(GET p2f_row 0 p2f_name)
    if(p2f_name STREQUAL arch)
      foreach(p2f_field p2f_value IN ZIP_LISTS p2f_names p2f_row)
        set(p2f_row_${p2f_field} ${p2f_value} PARENT_SCOPE)
      endforeach()
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "architectures: tools/architectures.tsv has no row for the architecture "
                      "'${arch}'; add it there")
endfunction()
