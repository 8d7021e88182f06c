/* Times start-ups side by side: each round starts every program once, in an
 * order shuffled afresh for each round, and records each one's wall time
 * from the spawn to the end of waitpid. The ratio of the first program to
 * each of the others is taken per round, so that a slow moment of the machine
 * weighs on both sides of the ratio alike. The order is drawn, not rotated:
 * in a fixed or rotating order each program would mostly follow the same
 * neighbour, whose after-effects (caches, page cache, the scheduler) would
 * then fall on it alone. The draws come from a fixed seed, so a run can be
 * repeated. Printed as one JSON object: for
 * each program the median time and the median of the per-round ratios.
 *
 * Every program is started the same way, with calls that cost the same on
 * every C library the timer is built on: vfork, then in the child one open
 * of /dev/null, dup2 onto descriptors 1 and 2, and execve. posix_spawn is
 * not: some C libraries reset every signal action in the child (over a
 * hundred calls on glibc 2.36), others ask the kernel to clear them, and
 * that difference would sit on both sides of every ratio.
 *
 * Usage: spawn_timer ROUNDS WARMUP PROGRAM... -- ARG...
 * Every program gets the same arguments; their output goes to /dev/null. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { maxPrograms = 8 };

static double nowSeconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

/* The child shares the parent's memory until execve: it touches nothing
 * but its own locals and ends by _exit, as a vfork child must. */
static double spawnOnce(const char* program, char** argv) {
  argv[0] = (char*)program;
  const double start = nowSeconds();
  const pid_t child = vfork();
  if (child == 0) {
    const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (sink >= 0 && dup2(sink, 1) == 1 && dup2(sink, 2) == 2) {
      execve(program, argv, environ);
    }
    _exit(127);
  }
  if (child < 0) {
    perror("spawn_timer: vfork");
    exit(2);
  }
  int status;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      perror("spawn_timer: waitpid");
      exit(2);
    }
  }
  const double took = nowSeconds() - start;
  /* No program timed here ends with 127 or by a signal: either means that
   * it did not run as asked, and its time would mean nothing. */
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) {
    fprintf(stderr, "spawn_timer: %s did not run to its end\n", program);
    exit(2);
  }
  return took;
}

/* xorshift64: a fixed sequence, good enough to shuffle a handful. */
static unsigned long long nextRandom(unsigned long long* state) {
  *state ^= *state << 13;
  *state ^= *state >> 7;
  *state ^= *state << 17;
  return *state;
}

static void shuffle(int* order, int count, unsigned long long* state) {
  for (int last = count - 1; last > 0; --last) {
    const int other = (int)(nextRandom(state) % (unsigned long long)(last + 1));
    const int kept = order[last];
    order[last] = order[other];
    order[other] = kept;
  }
}

static int compareDoubles(const void* left, const void* right) {
  const double a = *(const double*)left;
  const double b = *(const double*)right;
  return (a > b) - (a < b);
}

static double median(double* values, int count) {
  qsort(values, (size_t)count, sizeof *values, compareDoubles);
  return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: spawn_timer ROUNDS WARMUP PROGRAM... -- ARG...\n");
    return 2;
  }
  const int rounds = atoi(argv[1]);
  const int warmup = atoi(argv[2]);
  int programs = 0;
  const char* program[maxPrograms];
  int at = 3;
  for (; at < argc && strcmp(argv[at], "--") != 0; ++at) {
    if (programs == maxPrograms) {
      fprintf(stderr, "spawn_timer: at most %d programs\n", maxPrograms);
      return 2;
    }
    program[programs++] = argv[at];
  }
  if (programs < 2 || rounds < 1) {
    fprintf(stderr, "spawn_timer: two programs or more, and one round or more\n");
    return 2;
  }
  /* argv[at] is "--" (or the end): it becomes the children's argv[0]. */
  char** childArgv = argv + (at < argc ? at : argc - 1);
  if (at == argc) {
    childArgv = (char*[]){NULL, NULL};
  }

  double* times[maxPrograms];
  double* ratios[maxPrograms];
  for (int p = 0; p < programs; ++p) {
    times[p] = malloc(sizeof(double) * (size_t)rounds);
    ratios[p] = malloc(sizeof(double) * (size_t)rounds);
  }
  unsigned long long seed = 0x9E3779B97F4A7C15ULL;
  int order[maxPrograms];
  for (int p = 0; p < programs; ++p) {
    order[p] = p;
  }
  for (int round = -warmup; round < rounds; ++round) {
    double took[maxPrograms];
    shuffle(order, programs, &seed);
    for (int step = 0; step < programs; ++step) {
      took[order[step]] = spawnOnce(program[order[step]], childArgv);
    }
    if (round < 0) {
      continue;
    }
    for (int p = 0; p < programs; ++p) {
      times[p][round] = took[p];
      ratios[p][round] = took[0] / took[p];
    }
  }
  printf("{\"rounds\": %d, \"programs\": [", rounds);
  for (int p = 0; p < programs; ++p) {
    printf("%s{\"path\": \"%s\", \"median_seconds\": %.9f, \"first_over_this\": %.6f}",
           p ? ", " : "", program[p], median(times[p], rounds), median(ratios[p], rounds));
  }
  printf("]}\n");
  return 0;
}
