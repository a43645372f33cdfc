// The emulated console's throughput on large ANSI files made up here (about
// 1 MB of colour changes, cursor moves, text, box characters, line ends and
// erases; and 1 MB of coloured lines that scroll the window) against copying
// the same bytes with memcpy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "machine/console.h"

namespace {

const std::string& BigAnsiFile() {
  static const std::string file = [] {
    std::string out;
    std::uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
    };
    while (out.size() < (1u << 20)) {
      switch (next() % 8) {
        case 0:
          out += "\x1b[";
          out += std::to_string(30 + next() % 8);
          out += ';';
          out += std::to_string(40 + next() % 8);
          out += 'm';
          break;
        case 1:
          out += "\x1b[";
          out += std::to_string(1 + next() % 23);
          out += ';';
          out += std::to_string(1 + next() % 80);
          out += 'H';
          break;
        case 2:
          out += "\r\n";
          break;
        case 3:
          out += "\x1b[K";
          break;
        case 4:
          for (int i = 0, n = 5 + next() % 30; i < n; ++i)
            out += static_cast<char>(0xB0 + next() % 48);
          break;
        default:
          for (int i = 0, n = 10 + next() % 60; i < n; ++i)
            out += static_cast<char>('A' + next() % 26);
          break;
      }
      if (next() % 500 == 0) out += "\x1b[0m\x1b[2J";
    }
    return out;
  }();
  return file;
}

// About 1 MB of coloured 72-column lines, each ending in CR LF: a file that
// scrolls the window at every line, as a long display file does.
const std::string& ScrollingAnsiFile() {
  static const std::string file = [] {
    std::string out;
    for (int line = 0; out.size() < (1u << 20); ++line) {
      std::string text = std::to_string(1000000 + line) + " ";
      while (text.size() < 72) text += "=-";
      text.resize(72);
      out += "\x1b[" + std::to_string(40 + line % 8) + ";1;" + std::to_string(31 + line % 7) + "m";
      out += text + "\x1b[0m\r\n";
    }
    return out;
  }();
  return file;
}

// Writes `file` to a console whose text window is rows 1 to 23, again in
// each iteration.
void WriteToConsole(benchmark::State& state, const std::string& file) {
  tempora::Console console;
  console.SetWindow(1, 23);
  for (auto _ : state) {
    console.Write(file);
    benchmark::DoNotOptimize(console.Cells());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

void BM_ConsoleWrite(benchmark::State& state) { WriteToConsole(state, BigAnsiFile()); }

void BM_ConsoleWriteScrolling(benchmark::State& state) {
  WriteToConsole(state, ScrollingAnsiFile());
}

void BM_MemcpySameBytes(benchmark::State& state) {
  const std::string& file = BigAnsiFile();
  std::vector<char> target(file.size());
  for (auto _ : state) {
    std::memcpy(target.data(), file.data(), file.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

}  // namespace

BENCHMARK(BM_ConsoleWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConsoleWriteScrolling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
