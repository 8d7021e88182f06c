#pragma once

namespace p2f::app {

// Makes the program's RELRO region (vtables, constant tables of pointers, the
// GOT) read-only once start-up has relocated it. glibc's start-up and dynamic
// loader do this themselves; musl's static start-up leaves it writable, so
// the program does it there. A failure leaves the region as it was: the
// answer does not depend on it.
void sealRelocatedData();

}  // namespace p2f::app
