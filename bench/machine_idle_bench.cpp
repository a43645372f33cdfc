// What an idle door costs: a wait of 10 s on the caller's line (a pty with
// nothing arriving), once as one wait and once as the door's input loop does
// it (a wait, a read, a carrier test, again). Counted with getrusage: the
// CPU time and the context switches of the whole process.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

#include "machine/real_clock.h"
#include "machine/stdio_line.h"

namespace {

struct Usage {
  double cpuMs;
  long voluntary, involuntary;
};

Usage Now() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return {ms(u.ru_utime) + ms(u.ru_stime), u.ru_nvcsw, u.ru_nivcsw};
}

void Report(benchmark::State& state, const Usage& before, const Usage& after) {
  state.counters["cpu_ms"] = after.cpuMs - before.cpuMs;
  state.counters["vol_switches"] = static_cast<double>(after.voluntary - before.voluntary);
  state.counters["invol_switches"] = static_cast<double>(after.involuntary - before.involuntary);
}

void IdleWait(benchmark::State& state, double waitSeconds) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    state.SkipWithError("openpty failed");
    return;
  }
  tempora::StdioLine line(slave, slave);
  line.OpenPort();
  tempora::RealClock clock;
  for (auto _ : state) {
    const Usage before = Now();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      const double left =
          std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
      clock.WaitForInput(left < waitSeconds ? left : waitSeconds, &line, nullptr);
      benchmark::DoNotOptimize(line.ReadPortChar());
      benchmark::DoNotOptimize(line.CarrierDropped());
    }
    Report(state, before, Now());
  }
  line.ClosePort();
  close(master);
  close(slave);
}

void BM_IdleOneWaitOf10s(benchmark::State& state) { IdleWait(state, 10); }
void BM_IdleInputLoop10s(benchmark::State& state) { IdleWait(state, 1); }

}  // namespace

BENCHMARK(BM_IdleOneWaitOf10s)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleInputLoop10s)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
