// What each deposit, withdrawal and game pays for the nodes beside it:
// opening its intent log (the gate and the node's own file) and the look at
// the other nodes' intent files once every lock is held, with 200 nodes'
// files against one. Writing and clearing the intent are left out: their
// time is the disk's flushes, the same whatever the number of nodes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/intent_record.h"

namespace {

// A bank directory with `nodes` empty node files.
std::string BankWithNodes(int nodes) {
  std::string dir = "/tmp/tempora-intent-bench-XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) std::abort();
  const std::string intents = dir + "/" + std::string(tempora::kIntentDirectoryName);
  if (::mkdir(intents.c_str(), 0777) != 0) std::abort();
  for (int n = 1; n <= nodes; ++n) {
    const std::string path = intents + "/node" + std::to_string(n);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0) std::abort();
    ::close(fd);
  }
  return dir + "/tempora.dat";
}

void BM_IntentLookAmongNodes(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  const tempora::IntentPlace place = tempora::IntentPlaceBeside(BankWithNodes(nodes), 1);
  // A change of record 2 of the account file.
  tempora::Intent held;
  held.node = 1;
  held.account = tempora::AccountPiece{2, std::string(56, 'a'), std::string(56, 'b')};
  for (auto _ : state) {
    tempora::IntentLog log = tempora::IntentLog::Open(place);
    log.CheckNonePending(held);
    benchmark::DoNotOptimize(log);
  }
  state.counters["nodes"] = nodes;
  std::filesystem::remove_all(std::filesystem::path(place.gate).parent_path());
}
BENCHMARK(BM_IntentLookAmongNodes)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
