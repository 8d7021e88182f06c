# shellcheck shell=bash
# Sourced by the scripts that need an architecture's facts: reads the table
# of architectures (tools/architectures.tsv), whose first line that is not
# a comment names its fields.
#   architecture_field ARCH FIELD   prints the field (debian, gnu_type,
#                                   qemu, ...) of ARCH's row; fails, saying
#                                   so, where the table has no such row
#   all_architectures               prints the Debian names, one a line
#   architectures_where FIELD VALUE prints those of the rows whose FIELD
#                                   holds VALUE (among its comma-separated
#                                   values)
architecture_table="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/tools/architectures.tsv"

# architecture_rows FIELD VALUE OUT: the rows whose FIELD holds VALUE ("" for
# all), as the value of field OUT of each.
architecture_rows() {
  awk -F'\t' -v field="$1" -v value="$2" -v out="$3" '
    /^#/ || NF == 0 { next }
    !named { for (i = 1; i <= NF; i++) column[$i] = i; named = 1; next }
    field == "" || index("," $column[field] ",", "," value ",") { print $column[out] }
  ' "$architecture_table"
}

architecture_field() {
  local value
  value="$(architecture_rows debian "$1" "$2")"
  if [ -z "$value" ]; then
    echo "architectures: no field $2 for '$1' in $architecture_table" >&2
    return 1
  fi
  echo "$value"
}

all_architectures() {
  architecture_rows "" "" debian
}

architectures_where() {
  architecture_rows "$1" "$2" debian
}
