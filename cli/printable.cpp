#include "cli/printable.hpp"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace p2f::cli {
namespace {

struct codePointRange {
  std::uint32_t first;
  std::uint32_t last;
};

#include "cli/printable_ranges.inc"

}  // namespace

bool isPrintable(char32_t codePoint) {
  // The first range is the printable ASCII block; most values never leave it.
  if (codePoint <= printableRanges[0].last) {
    return codePoint >= printableRanges[0].first;
  }
  const auto* end = std::end(printableRanges);
  const auto* candidate = std::upper_bound(
      std::begin(printableRanges), end, codePoint,
      [](char32_t point, const codePointRange& range) { return point < range.first; });
  // candidate is the first range that starts after the point; the one before
  // it is the only one that can hold it. The point lies beyond the first
  // range, so that one starts before it and candidate is never the first.
  assert(candidate != std::begin(printableRanges) && "the first range starts before the point");
  return codePoint <= std::prev(candidate)->last;
}

}  // namespace p2f::cli
