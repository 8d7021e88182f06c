# The table of architectures (tools/architectures.tsv), as its one reader,
# tools/architecture_table.sh, gives it in JSON: a row an object of its
# fields. It is read once, where this file is included.
execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../tools/architecture_table.sh json
                OUTPUT_VARIABLE p2f_architecture_json RESULT_VARIABLE p2f_architecture_status)
if(NOT p2f_architecture_status EQUAL 0)
  message(FATAL_ERROR "architectures: tools/architecture_table.sh could not read tools/architectures.tsv")
endif()
# p2f_architecture_names: the Debian names in the table's order; and for
# each row and field, p2f_architecture_ARCH_FIELD.
set(p2f_architecture_names "")
string(JSON p2f_rows LENGTH "${p2f_architecture_json}")
math(EXPR p2f_last_row "${p2f_rows} - 1")
foreach(p2f_at RANGE ${p2f_last_row})
  string(JSON p2f_name GET "${p2f_architecture_json}" ${p2f_at} debian)
  list(APPEND p2f_architecture_names ${p2f_name})
  string(JSON p2f_fields LENGTH "${p2f_architecture_json}" ${p2f_at})
  math(EXPR p2f_last_field "${p2f_fields} - 1")
  foreach(p2f_field_at RANGE ${p2f_last_field})
    string(JSON p2f_field MEMBER "${p2f_architecture_json}" ${p2f_at} ${p2f_field_at})
    string(JSON p2f_architecture_${p2f_name}_${p2f_field} GET "${p2f_architecture_json}" ${p2f_at} ${p2f_field})
  endforeach()
endforeach()

# p2f_architectures(VARIABLE): the Debian names of its rows, in order.
function(p2f_architectures variable)
  set(${variable} ${p2f_architecture_names} PARENT_SCOPE)
endfunction()

# p2f_architecture_row(ARCH): ARCH's row, each field in p2f_row_FIELD.
function(p2f_architecture_row arch)
  if(NOT arch IN_LIST p2f_architecture_names)
    message(FATAL_ERROR "architectures: tools/architectures.tsv has no row for the architecture "
                        "'${arch}'; add it there")
  endif()
  string(JSON p2f_first_row GET "${p2f_architecture_json}" 0)
  string(JSON p2f_fields LENGTH "${p2f_first_row}")
  math(EXPR p2f_last_field "${p2f_fields} - 1")
  foreach(p2f_field_at RANGE ${p2f_last_field})
    string(JSON p2f_field MEMBER "${p2f_first_row}" ${p2f_field_at})
    set(p2f_row_${p2f_field} ${p2f_architecture_${arch}_${p2f_field}} PARENT_SCOPE)
  endforeach()
endfunction()
