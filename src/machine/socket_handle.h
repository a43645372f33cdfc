#pragma once
// What an inherited descriptor named by a drop file really is, so that the
// door takes the caller's line from it only when it can carry one.
namespace tempora {

enum class HandleKind {
  NotOpen,          // no such descriptor (or a negative number)
  ConnectedStream,  // a connected stream socket: a caller's line
  OtherSocket,      // listening, unconnected or datagram: no caller on it
  NotSocket,        // a terminal, pipe or file
};

HandleKind ClassifyHandle(long fd);

}  // namespace tempora
