#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cstdint>
#include <cstring>

#include "cli/printable.hpp"

namespace p2f::testing {
namespace {

// The table's edition is named in its header, from which the build takes
// P2F_PRINTABLE_EDITION.
//
// ICU's own character data decides independently of the generated table.
// ICU may know a later edition than the table's: only the code points
// assigned in the table's edition, by ICU's reading of their age, are
// comparable, and every later one must be unprintable in the table.
TEST(printableTable, agreesWithIcuOnEveryCodePointOfItsEdition) {
  UVersionInfo icuVersion;
  u_getUnicodeVersion(icuVersion);
  UVersionInfo tableVersion;
  u_versionFromString(tableVersion, P2F_PRINTABLE_EDITION);
  ASSERT_LE(std::memcmp(tableVersion, icuVersion, sizeof(UVersionInfo)), 0)
      << "ICU knows an older edition than the table's " << P2F_PRINTABLE_EDITION;
  constexpr std::uint32_t printableMask =
      U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
  int disagreements = 0;
  int compared = 0;
  for (UChar32 point = 0; point <= 0x10FFFF; ++point) {
    UVersionInfo age;
    u_charAge(point, age);
    // Unassigned code points have age 0.0, and are in no edition.
    const bool assigned = age[0] != 0;
    const bool inEdition = assigned && std::memcmp(age, tableVersion, sizeof(UVersionInfo)) <= 0;
    const bool expected =
        inEdition && ((U_GET_GC_MASK(point) & printableMask) != 0 || point == 0x20);
    compared += inEdition ? 1 : 0;
    if (cli::isPrintable(static_cast<char32_t>(point)) != expected && ++disagreements <= 10) {
      ADD_FAILURE() << "U+" << std::hex << point << " printable per ICU: " << expected;
    }
  }
  EXPECT_EQ(disagreements, 0);
  EXPECT_GT(compared, 140000);
  EXPECT_FALSE(cli::isPrintable(0x110000));
  EXPECT_FALSE(cli::isPrintable(0xFFFFFFFF));
}

}  // namespace
}  // namespace p2f::testing
