# The table of architectures (tools/architectures.tsv), as its one reader,
# tools/architecture_table.sh, gives it in JSON: a row an object of its
# fields.
execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../tools/architecture_table.sh json
                OUTPUT_VARIABLE p2f_architecture_json RESULT_VARIABLE p2f_architecture_status)
if(NOT p2f_architecture_status EQUAL 0)
  message(FATAL_ERROR "architectures: tools/architecture_table.sh could not read tools/architectures.tsv")
endif()

# p2f_architectures(VARIABLE): the Debian names of its rows, in order.
function(p2f_architectures variable)
  string(JSON p2f_count LENGTH "${p2f_architecture_json}")
  set(p2f_names "")
  if(p2f_count GREATER 0)
    math(EXPR p2f_last "${p2f_count} - 1")
    foreach(p2f_at RANGE ${p2f_last})
      string(JSON p2f_name GET "${p2f_architecture_json}" ${p2f_at} debian)
      list(APPEND p2f_names ${p2f_name})
    endforeach()
  endif()
  set(${variable} ${p2f_names} PARENT_SCOPE)
endfunction()

# p2f_architecture_row(ARCH): ARCH's row, each field in p2f_row_FIELD.
function(p2f_architecture_row arch)
  string(JSON p2f_count LENGTH "${p2f_architecture_json}")
  if(p2f_count GREATER 0)
    math(EXPR p2f_last "${p2f_count} - 1")
    foreach(p2f_at RANGE ${p2f_last})
      string(JSON p2f_name GET "${p2f_architecture_json}" ${p2f_at} debian)
      if(p2f_name STREQUAL arch)
        string(JSON p2f_fields LENGTH "${p2f_architecture_json}" ${p2f_at})
        math(EXPR p2f_last_field "${p2f_fields} - 1")
        foreach(p2f_field_at RANGE ${p2f_last_field})
          string(JSON p2f_field MEMBER "${p2f_architecture_json}" ${p2f_at} ${p2f_field_at})
          string(JSON p2f_value GET "${p2f_architecture_json}" ${p2f_at} ${p2f_field})
          set(p2f_row_${p2f_field} ${p2f_value} PARENT_SCOPE)
        endforeach()
        return()
      endif()
    endforeach()
  endif()
  message(FATAL_ERROR "architectures: tools/architectures.tsv has no row for the architecture "
                      "'${arch}'; add it there")
endfunction()
