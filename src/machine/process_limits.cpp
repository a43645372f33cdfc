/*
 * Ignores SIGXFSZ for the whole process; programs started by exec inherit that.
 */
#include "machine/process_limits.h"

#include <csignal>

namespace tempora {

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace tempora
