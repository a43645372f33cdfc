#pragma once
// Location numbers of the display operations. A failure inside one of them is
// reported with the number of the step that was running: a Fault that comes
// up without a location gets it, a failed allocation becomes "Out of String
// Space" there.
#include <new>
#include <utility>

#include "machine/fault.h"

namespace tempora {

inline constexpr int kOutOfStringSpace = 14;

template <class F>
void RunSteps(const int& step, F&& body) {
  try {
    std::forward<F>(body)();
  } catch (Fault& f) {
    if (f.location() == 0) f.setLocation(step);
    throw;
  } catch (const std::bad_alloc&) {
    throw Fault(kOutOfStringSpace, step);
  }
}

}  // namespace tempora
