// The UTF-8 caller's output layer on about 1 MB of a display file in the PC's
// characters (colours, frames, blocks, letters), in the 256-byte blocks a raw
// display file goes out in, against copying the same bytes with memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>

#include "machine/caller_utf8.h"

namespace {

const std::string& PcMegabyte() {
  static const std::string file = [] {
    const std::string art =
        "\xba\xdb\xb2\xb1\xb0\xdc\xdf \x82\x81\x9a\xe1 \xc9\xcd\xbb\xc8\xcd\xbc ";
    std::string out;
    for (int line = 0; out.size() < (1u << 20); ++line) {
      out += "\x1b[" + std::to_string(40 + line % 8) + ";1;" + std::to_string(31 + line % 7) + "m";
      for (int i = 0; i < 4; ++i) out += art;
      out += "\x1b[0m\r\n";
    }
    return out;
  }();
  return file;
}

void BM_Utf8Encode(benchmark::State& state) {
  const std::string_view file = PcMegabyte();
  std::string wire;
  for (auto _ : state) {
    tempora::Utf8OutputEncoder encoder;
    for (std::size_t at = 0; at < file.size(); at += 256) {
      wire.clear();
      encoder.Encode(file.substr(at, 256), wire);
      benchmark::DoNotOptimize(wire.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_Utf8Encode);

void BM_MemcpyPcMegabyte(benchmark::State& state) {
  const std::string& file = PcMegabyte();
  std::string copy(file.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), file.data(), file.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_MemcpyPcMegabyte);

}  // namespace

BENCHMARK_MAIN();
