/* The same answer as floor_writer.c with no C library at all: the process
 * starts at _start, makes one write and ends with exit_group. Nothing can
 * start faster or smaller, so this is the floor for start-up time and memory.
 * With FLOOR_WALK it first reads every byte of every argument, as any parser
 * must: the floor for a long argument vector.
 * Built with -nostdlib -static by the comparison script. */
#include FLOOR_HEADER

static long systemCall3(long number, long first, long second, long third) {
  long result;
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "a"(number), "D"(first), "S"(second), "d"(third)
                   : "rcx", "r11", "memory");
  return result;
}

/* The kernel leaves argc at the stack pointer, the argument pointers above. */
__asm__(
    ".text\n"
    ".globl _start\n"
    "_start:\n"
    "  mov %rsp, %rdi\n"
    "  and $-16, %rsp\n"
    "  call floorMain\n"
    "  hlt\n");

__attribute__((noreturn, used)) void floorMain(const long* stack) {
  enum { sysWrite = 1, sysExitGroup = 231 };
  long length = sizeof floorText - 1;
#ifdef FLOOR_WALK
  const long count = stack[0];
  const char* const* arguments = (const char* const*)(stack + 1);
  unsigned long sum = 0;
  for (long at = 1; at < count; ++at) {
    for (const char* byte = arguments[at]; *byte != '\0'; ++byte) {
      sum += (unsigned char)*byte;
    }
  }
  /* The sum decides nothing but keeps the walk from being optimised away. */
  length -= sum == 1;
#else
  (void)stack;
#endif
  systemCall3(sysWrite, FLOOR_FD, (long)floorText, length);
  for (;;) {
    systemCall3(sysExitGroup, FLOOR_STATUS, 0, 0);
  }
}
