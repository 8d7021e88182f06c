/* Writes FLOOR_TEXT to descriptor FLOOR_FD with one write and exits with
 * FLOOR_STATUS: the floor for a program that only answers. The comparison
 * script builds one of these for each answer it measures. */
#include <unistd.h>

#include FLOOR_HEADER

int main(void) {
  write(FLOOR_FD, floorText, sizeof floorText - 1);
  return FLOOR_STATUS;
}
