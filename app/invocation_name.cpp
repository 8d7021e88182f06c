/*
 * Scans the path backwards twice, first past trailing slashes, then to the slash before the name:
 * "/bin/p2f/" gives end 8 and start 5.
 */
#include "app/invocation_name.hpp"

#include <cstddef>

namespace p2f::app {

std::string_view commandNameFromPath(std::string_view path) {
  if (path.empty()) {
    return ".";
  }
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') {
    --end;
  }
  if (end == 0) {
    return "/";
  }
  std::size_t start = end;
  while (start > 0 && path[start - 1] != '/') {
    --start;
  }
  return {path.data() + start, end - start};
}

}  // namespace p2f::app
