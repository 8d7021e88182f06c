#pragma once

#include <string_view>

namespace p2f::app {

// The last element of the invocation path, by slashes only: "." for an empty
// path, "/" for a path of slashes, trailing slashes ignored otherwise.
// Backslashes and colons are ordinary bytes. The result views `path`.
std::string_view commandNameFromPath(std::string_view path);

}  // namespace p2f::app
