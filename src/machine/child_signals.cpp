#include "machine/child_signals.h"

#include <signal.h>

namespace tempora {

void ResetSignalsForChild() {
  // Dispositions first: a signal the mask held back is then delivered to
  // its default, never to a handler of the door's in the child.
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace tempora
