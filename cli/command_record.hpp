#pragma once

#include <optional>
#include <type_traits>

namespace p2f::cli {

// The common base of every record that a command fills. It carries nothing:
// it only lets the grammar hand records around without knowing their types,
// while the bindings below turn them back into the declared type.
struct commandRecord {};

// Finds a boolean option's target field in a record. The grammar looks the
// field up once, when the record is created, and stores into it directly.
using booleanTargetFunction = bool&(commandRecord& record);
using booleanTarget = booleanTargetFunction*;

// Creates a subcommand's record, every field at its initial value, in its slot
// of the parent's record, and returns the new record.
using subcommandSlotFunction = commandRecord&(commandRecord& parentRecord);
using subcommandSlot = subcommandSlotFunction*;

namespace detail {

template <class Member>
struct memberOf;

template <class Record, class Field>
struct memberOf<Field Record::*> {
  using record = Record;
  using field = Field;
};

}  // namespace detail

// The target of a boolean option: the field `Field` (a `bool` member pointer)
// in the record of the command that declares the option.
template <auto Field>
constexpr booleanTarget bindBoolean() {
  using traits = detail::memberOf<decltype(Field)>;
  static_assert(std::is_same_v<typename traits::field, bool>,
                "a boolean option needs a bool field");
  static_assert(std::is_base_of_v<commandRecord, typename traits::record>);
  return [](commandRecord& record) -> bool& {
    return static_cast<typename traits::record&>(record).*Field;
  };
}

// The slot of a subcommand: the field `Slot` (a `std::optional` member
// pointer) in the parent's record. Selection replaces whatever the slot held
// with a fresh record.
template <auto Slot>
constexpr subcommandSlot bindSubcommand() {
  using traits = detail::memberOf<decltype(Slot)>;
  using child = typename traits::field::value_type;
  static_assert(std::is_same_v<typename traits::field, std::optional<child>>,
                "a subcommand's slot is an optional record");
  static_assert(std::is_base_of_v<commandRecord, child>);
  static_assert(std::is_base_of_v<commandRecord, typename traits::record>);
  return [](commandRecord& parent) -> commandRecord& {
    return (static_cast<typename traits::record&>(parent).*Slot).emplace();
  };
}

}  // namespace p2f::cli
