#pragma once
// The hang-up signals. Linux BBSes end a door with signals: SIGHUP when the
// caller's terminal goes, SIGTERM from a BBS or a socat bridge, then SIGKILL
// if the door is still there; SIGINT and SIGQUIT come from a terminal that
// was left in cooked mode. Each is taken as a carrier loss: the handler only
// records it, and the door's next carrier check ends the session the way a
// hang-up does, with the drop file written back. A second signal finds the
// flag already set and changes nothing, so it cannot cut that end short.
//
// The handler also makes a descriptor readable, so that a wait blocked in
// poll() wakes at once instead of at its deadline; the descriptor stays
// readable from then on. SIGPIPE is ignored: a line that is gone shows as
// EPIPE on the write instead.
//
// Process-wide because signal dispositions are; nothing else here is.
#include <csignal>

namespace tempora {

// The signals taken as a hang-up.
inline constexpr int kHangUpSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

// Installs the handlers (once; later calls do nothing) and unblocks the
// signals. Not restarting: a write blocked on a caller who reads nothing
// returns with EINTR.
void InstallHangUpSignals();

// Whether InstallHangUpSignals has run.
bool HangUpSignalsInstalled();

// The first hang-up signal that arrived, or 0.
int HangUpSignal();
inline bool HangUpSignalled() { return HangUpSignal() != 0; }

// Readable once a hang-up signal has arrived; -1 before the handlers are
// installed. Never read from: waits only poll it.
int HangUpWakeFd();

}  // namespace tempora
