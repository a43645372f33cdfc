/* The anchor of the crowd benchmark's disk work: a program that does nothing
 * but flush as many times as a session does, each a 56-byte write (a record)
 * at the start of a file of its own followed by fdatasync, in the door
 * directory's file system. Started as many at once as the sessions, it is
 * what the disk costs those sessions with none of the door's work.
 *
 *   door_sync FILE COUNT
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: door_sync FILE COUNT\n");
    return 2;
  }
  int count = atoi(argv[2]);
  int fd = open(argv[1], O_RDWR | O_CREAT, 0644);
  if (fd < 0) {
    perror(argv[1]);
    return 1;
  }
  char record[56];
  memset(record, ' ', sizeof record);
  for (int i = 0; i < count; ++i) {
    record[0] = (char)('0' + i % 10);
    if (pwrite(fd, record, sizeof record, 0) != (ssize_t)sizeof record) return 1;
    if (fdatasync(fd) != 0) return 1;
  }
  return close(fd) == 0 ? 0 : 1;
}
