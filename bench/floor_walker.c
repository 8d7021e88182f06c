/* Reads every byte of every argument, as any parser must, and writes one
 * fixed line: the floor for a program that walks its tokens. */
#include <unistd.h>

int main(int argc, char** argv) {
  unsigned long sum = 0;
  for (int at = 1; at < argc; ++at) {
    for (const char* byte = argv[at]; *byte != '\0'; ++byte) {
      sum += (unsigned char)*byte;
    }
  }
  /* The sum decides nothing but keeps the walk from being optimised away. */
  const char* line = sum == 1 ? "&{false}\n" : "&{true}\n";
  write(1, line, sum == 1 ? 9 : 8);
  return 0;
}
