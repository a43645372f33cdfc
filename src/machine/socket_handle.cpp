/*
 * Sorts a descriptor by asking the kernel in turn whether it is open, a socket, a stream and
 * connected; the first check to fail decides the answer.
 */
#include "machine/socket_handle.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include <climits>

namespace tempora {

HandleKind ClassifyHandle(long fd) {
  struct stat st {};
  // The range is checked before the cast, so a long above INT_MAX cannot turn into the number of
  // another descriptor.
  if (fd < 0 || fd > INT_MAX || ::fstat(static_cast<int>(fd), &st) != 0) return HandleKind::NotOpen;
  if (!S_ISSOCK(st.st_mode)) return HandleKind::NotSocket;
  const int sock = static_cast<int>(fd);
  int type = 0;
  socklen_t length = sizeof type;
  if (::getsockopt(sock, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
    return HandleKind::OtherSocket;
  sockaddr_storage peer{};
  socklen_t peerLength = sizeof peer;
  if (::getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
    return HandleKind::OtherSocket;
  return HandleKind::ConnectedStream;
}

}  // namespace tempora
