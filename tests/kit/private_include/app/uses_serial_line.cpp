// A bank source that reaches for a header the door kit keeps private: the
// public-header check must refuse it.
#include "machine/serial_line.h"
