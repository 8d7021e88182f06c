#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>

#include "cli/printable.hpp"

namespace p2f::testing {
namespace {

std::string icuUnicodeVersion() {
  UVersionInfo version;
  u_getUnicodeVersion(version);
  return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." +
         std::to_string(version[2]);
}

// ICU's own character data decides independently of the generated table.
TEST(printableTable, agreesWithIcuOnEveryCodePoint) {
  ASSERT_EQ(cli::printableTableVersion(), icuUnicodeVersion())
      << "the table and ICU describe different Unicode editions";
  constexpr std::uint32_t printableMask =
      U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
  int disagreements = 0;
  for (UChar32 point = 0; point <= 0x10FFFF; ++point) {
    const bool expected = (U_GET_GC_MASK(point) & printableMask) != 0 || point == 0x20;
    if (cli::isPrintable(static_cast<char32_t>(point)) != expected && ++disagreements <= 10) {
      ADD_FAILURE() << "U+" << std::hex << point << " printable per ICU: " << expected;
    }
  }
  EXPECT_EQ(disagreements, 0);
  EXPECT_FALSE(cli::isPrintable(0x110000));
  EXPECT_FALSE(cli::isPrintable(0xFFFFFFFF));
}

}  // namespace
}  // namespace p2f::testing
