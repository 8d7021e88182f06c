#include "app/relro.hpp"

#if !defined(__GLIBC__)
#include <elf.h>
#include <sys/auxv.h>
#include <sys/mman.h>

#include <cstdint>
#endif

namespace p2f::app {

void sealRelocatedData() {
#if !defined(__GLIBC__)
  // The auxiliary vector hands addresses over as integers.
  const auto* headers =
      reinterpret_cast<const Elf64_Phdr*>(getauxval(AT_PHDR));  // NOLINT(performance-no-int-to-ptr)
  const unsigned long count = getauxval(AT_PHNUM);
  const std::uintptr_t pageSize = getauxval(AT_PAGESZ);
  if (headers == nullptr || pageSize == 0) {
    return;
  }
  // The load address: where the program headers lie, less where the file
  // says they lie.
  std::uintptr_t base = 0;
  const Elf64_Phdr* relro = nullptr;
  for (unsigned long at = 0; at < count; ++at) {
    if (headers[at].p_type == PT_PHDR) {
      base = reinterpret_cast<std::uintptr_t>(headers) - headers[at].p_vaddr;
    } else if (headers[at].p_type == PT_GNU_RELRO) {
      relro = &headers[at];
    }
  }
  if (relro == nullptr) {
    return;
  }
  // Whole pages only: the linker ends the region on a page boundary, and a
  // page that also holds writable data must stay writable.
  const std::uintptr_t start = (base + relro->p_vaddr) & ~(pageSize - 1);
  const std::uintptr_t end = (base + relro->p_vaddr + relro->p_memsz) & ~(pageSize - 1);
  if (start < end) {
    mprotect(reinterpret_cast<void*>(start), end - start,  // NOLINT(performance-no-int-to-ptr)
             PROT_READ);
  }
#endif
}

}  // namespace p2f::app
