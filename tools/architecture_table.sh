#!/usr/bin/env bash
# The one reader of the table of architectures (tools/architectures.tsv,
# beside it), whose first line that is not a comment names its fields.
# Sourced by the scripts that need an architecture's facts, it defines:
#   architecture_field ARCH FIELD   prints the field (debian, gnu_type,
#                                   qemu, ...) of ARCH's row; fails, saying
#                                   so, where the table has no such row
#   all_architectures               prints the Debian names, one a line
#   architectures_where FIELD VALUE prints those of the rows whose FIELD
#                                   holds VALUE (among its comma-separated
#                                   values)
# Run as "tools/architecture_table.sh json", it prints the table as a JSON
# array of rows, each an object of its fields, for the readers in other
# languages (cmake/architecture-table.cmake, bench/architectures.py), which
# then need no rules of their own to read it.
architecture_table="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/architectures.tsv"

# architecture_rows FIELD VALUE OUT: the rows whose FIELD holds VALUE ("" for
# all), as the value of field OUT of each.
architecture_rows() {
  awk -F'\t' -v field="$1" -v value="$2" -v out="$3" '
    /^#/ || NF == 0 { next }
    !named { for (i = 1; i <= NF; i++) column[$i] = i; named = 1; next }
    field == "" || index("," $column[field] ",", "," value ",") { print $column[out] }
  ' "$architecture_table"
}

# architecture_json: the table as JSON, a row an object, in the table's order.
architecture_json() {
  awk -F'\t' '
    function quoted(text) { gsub(/[\\"]/, "\\\\&", text); return "\"" text "\"" }
    /^#/ || NF == 0 { next }
    !named { for (i = 1; i <= NF; i++) name[i] = $i; fields = NF; named = 1; printf "["; next }
    {
      printf "%s{", (rows++ ? "," : "")
      for (i = 1; i <= fields; i++) printf "%s%s:%s", (i > 1 ? "," : ""), quoted(name[i]), quoted($i)
      printf "}"
    }
    END { print "]" }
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

# build_depends: debian/control's Build-Depends, a relation a line, as
# "PACKAGE<TAB>QUALIFIER<TAB>ARCHITECTURES<TAB>PROFILES" ("native" or "-";
# the architectures in brackets and the profiles in angle brackets, each
# separated by spaces, or "-").
build_depends() {
  awk '
    /^#/ { next }
    /^Build-Depends:/ { inside = 1; sub(/^Build-Depends:/, "") }
    inside && /^[^ \t]/ && !/^Build-Depends:/ { inside = 0 }
    inside { field = field " " $0 }
    END {
      count = split(field, relations, ",")
      for (i = 1; i <= count; i++) {
        relation = relations[i]
        if (relation ~ /^[ \t]*$/) continue
        name = relation; sub(/^[ \t]*/, "", name); sub(/[ \t(\[<].*/, "", name)
        qualifier = "-"
        if (name ~ /:/) { qualifier = name; sub(/^[^:]*:/, "", qualifier); sub(/:.*/, "", name) }
        architectures = "-"
        if (match(relation, /\[[^]]*\]/)) architectures = substr(relation, RSTART + 1, RLENGTH - 2)
        profiles = ""
        rest = relation
        while (match(rest, /<[^>]*>/)) {
          profiles = profiles (profiles == "" ? "" : " ") substr(rest, RSTART + 1, RLENGTH - 2)
          rest = substr(rest, RSTART + RLENGTH)
        }
        print name "\t" qualifier "\t" architectures "\t" (profiles == "" ? "-" : profiles)
      }
    }' "$(dirname "$architecture_table")/../debian/control"
}

# cross_lines: the relations of debian/control that a cross build for one
# architecture takes, as build_depends prints them.
cross_lines() {
  build_depends | awk -F'\t' '$3 != "-" && (" " $4 " ") ~ / cross /'
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  [ "${1:-}" = json ] || { echo "usage: tools/architecture_table.sh json" >&2; exit 2; }
  architecture_json
fi
