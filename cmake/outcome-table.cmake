# The table of outcomes (tests/expected/outcomes.tsv) for the C++ tests and
# fuzzers: its one reader, tests/support/outcome_table.py, expands it at
# build time into plain files (an index, and each row's answer and
# arguments as they are), which tests/support/outcome_table.cpp reads
# without decoding anything; a row the reader refuses fails the build,
# with its line.
# p2f_outcome_expansion(TARGET): TARGET is built after the expansion and
# finds it through P2F_OUTCOMES_DIR.
function(p2f_outcome_expansion target)
  set(folder ${PROJECT_BINARY_DIR}/outcomes)
  if(NOT TARGET p2f_outcomes)
    find_program(P2F_PYTHON NAMES python3 REQUIRED)
    set(expected ${PROJECT_SOURCE_DIR}/tests/expected)
    add_custom_command(OUTPUT ${folder}/index
                       COMMAND ${CMAKE_COMMAND} -E rm -rf ${folder}
                       COMMAND ${P2F_PYTHON} ${PROJECT_SOURCE_DIR}/tests/support/outcome_table.py ${folder}
                       DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/outcome_table.py ${expected}/outcomes.tsv
                               ${expected}/root_help.txt ${expected}/p2f_help.txt
                       COMMENT "Expanding the table of outcomes" VERBATIM)
    add_custom_target(p2f_outcomes DEPENDS ${folder}/index)
  endif()
  add_dependencies(${target} p2f_outcomes)
  target_compile_definitions(${target} PRIVATE P2F_OUTCOMES_DIR="${folder}")
endfunction()
