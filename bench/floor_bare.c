/* The same answer as floor_writer.c with no C library at all: the process
 * starts at _start, makes one write and ends with exit_group. Nothing can
 * start faster, so this is the floor for start-up time and memory.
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

__attribute__((noreturn)) void _start(void) {
  enum { sysWrite = 1, sysExitGroup = 231 };
  systemCall3(sysWrite, FLOOR_FD, (long)floorText, sizeof floorText - 1);
  for (;;) {
    systemCall3(sysExitGroup, FLOOR_STATUS, 0, 0);
  }
}
