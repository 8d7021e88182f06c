/* Peak resident memory of one run of a program, in KiB: the VmHWM that the
 * kernel keeps for the process, read while the process is held at its exit.
 * (A wait4 rusage would not do: its maximum also counts the memory of the
 * process that called exec, the spawner's own.)
 *
 * Usage: peak_rss RUNS PROGRAM ARG...   prints the median over RUNS runs.
 * The program's output goes to /dev/null. */
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

static long highWaterKilobytes(pid_t process) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", (int)process);
  FILE* status = fopen(path, "r");
  if (status == NULL) {
    return -1;
  }
  char line[256];
  long kilobytes = -1;
  while (fgets(line, sizeof line, status) != NULL) {
    if (strncmp(line, "VmHWM:", 6) == 0) {
      kilobytes = strtol(line + 6, NULL, 10);
    }
  }
  fclose(status);
  return kilobytes;
}

static long measureOnce(char** argv) {
  const pid_t child = fork();
  if (child == 0) {
    const int sink = open("/dev/null", O_WRONLY);
    dup2(sink, 1);
    dup2(sink, 2);
    ptrace(PTRACE_TRACEME, 0, NULL, NULL);
    execv(argv[0], argv);
    _exit(127);
  }
  int status;
  waitpid(child, &status, 0); /* stopped at exec */
  ptrace(PTRACE_SETOPTIONS, child, NULL, (void*)PTRACE_O_TRACEEXIT);
  ptrace(PTRACE_CONT, child, NULL, NULL);
  long kilobytes = -1;
  for (;;) {
    if (waitpid(child, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) {
      break;
    }
    int deliver = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      kilobytes = highWaterKilobytes(child);
    } else if (WIFSTOPPED(status)) {
      deliver = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, child, NULL, (void*)(long)deliver);
  }
  return kilobytes;
}

static int compareLongs(const void* left, const void* right) {
  const long a = *(const long*)left;
  const long b = *(const long*)right;
  return (a > b) - (a < b);
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: peak_rss RUNS PROGRAM ARG...\n");
    return 2;
  }
  const int runs = atoi(argv[1]);
  if (runs < 1) {
    fprintf(stderr, "peak_rss: one run or more\n");
    return 2;
  }
  long* samples = malloc(sizeof(long) * (size_t)runs);
  for (int run = 0; run < runs; ++run) {
    samples[run] = measureOnce(argv + 2);
    if (samples[run] < 0) {
      fprintf(stderr, "peak_rss: no reading for %s\n", argv[2]);
      return 1;
    }
  }
  qsort(samples, (size_t)runs, sizeof *samples, compareLongs);
  printf("%ld\n", samples[runs / 2]);
  return 0;
}
