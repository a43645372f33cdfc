/* The anchor of the whole-program timings: a program that does nothing but
 * print a file's bytes to its standard output, in raw mode when that is a
 * terminal (as the door puts its line), and then exits. The start-up timing
 * gives it the bytes the door sends up to its menu prompt; the display-file
 * timing gives it the display file itself. With -k it waits for one byte
 * on its standard input before it copies, so that a copy can be timed from a
 * key as the door's display file is, without the program's start.
 *
 *   door_print [-k] FILE
 */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char **argv) {
  int after_key = argc == 3 && strcmp(argv[1], "-k") == 0;
  if (argc != 2 + after_key) {
    fprintf(stderr, "usage: door_print [-k] FILE\n");
    return 2;
  }
  struct termios mode;
  if (tcgetattr(1, &mode) == 0) {
    cfmakeraw(&mode);
    tcsetattr(1, TCSANOW, &mode);
  }
  const char *path = argv[1 + after_key];
  int fd = open(path, O_RDONLY);
  if (fd < 0) {
    perror(path);
    return 1;
  }
  char key;
  if (after_key && read(0, &key, 1) != 1) return 1;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) {
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(1, buffer + done, (size_t)(n - done));
      if (w < 0) return 1;
      done += w;
    }
  }
  /* Wait until the reader has every byte, as the door waits at its prompt. */
  tcdrain(1);
  return 0;
}
