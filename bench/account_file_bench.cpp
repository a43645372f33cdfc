// Find-or-create of a caller who is not in a file of 1,000,000 accounts,
// against the floor: reading the same file once in large blocks. Both run on
// a warm page cache, so the difference is the search's own cost.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/account_file.h"

namespace {

constexpr int kRecords = 1'000'000;

// The first call builds the file and later calls return the same path, so both benchmarks share
// one file and its building falls outside their timed loops.
const std::string& BigFile() {
  static const std::string path = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "tempora-bench-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so dir holds the real directory name only after this
    // call.
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
    std::string file = dir + "/tempora.dat";
    std::vector<std::byte> bytes;
    bytes.reserve(static_cast<std::size_t>(kRecords) * tempora::kAccountRecordSize);
    for (int i = 0; i < kRecords; ++i) {
      // The remainder keeps the number within 16 bits: record 999,999 gets 999, where the index
      // itself would not fit.
      tempora::AccountRecord record{tempora::AccountKey("Caller number " + std::to_string(i)),
                                    static_cast<std::int16_t>(i % 1000), "06-15-2026", 0, 0};
      const tempora::AccountRecordBytes b = tempora::EncodeAccountRecord(record);
      bytes.insert(bytes.end(), b.begin(), b.end());
    }
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The whole file goes out in one write, and a short count aborts instead of being continued.
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      std::abort();
    ::close(fd);
    std::atexit(
        [] { std::filesystem::remove_all(std::filesystem::path(BigFile()).parent_path()); });
    return file;
  }();
  return path;
}

void BM_FindOrCreateAbsentCaller(benchmark::State& state) {
  const std::string& path = BigFile();
  tempora::AccountFile file = tempora::AccountFile::Open(path);
  const off_t length =
      static_cast<off_t>(kRecords) * static_cast<off_t>(tempora::kAccountRecordSize);
  for (auto _ : state) {
    tempora::AccountFile::Found found = file.FindOrCreate("Somebody New", "06-15-2026");
    benchmark::DoNotOptimize(found);
    state.PauseTiming();
    // The new caller must land in record 1,000,001. Cutting the file back to its first length
    // makes the name absent again; otherwise the next iteration would find that record, pass the
    // same check and time no creation. The pause keeps this reset out of the result.
    if (found.recordNumber != kRecords + 1 || ::ftruncate(file.fd(), length) != 0) std::abort();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * length);
}

void BM_ReadFileOnce(benchmark::State& state) {
  const std::string& path = BigFile();
  int fd = ::open(path.c_str(), O_RDONLY);
  std::vector<char> block(1 << 20);
  std::int64_t total = 0;
  for (auto _ : state) {
    // pread takes its own offset, so starting again at 0 rereads the file without a seek.
    off_t offset = 0;
    ssize_t n;
    while ((n = ::pread(fd, block.data(), block.size(), offset)) > 0) offset += n;
    benchmark::DoNotOptimize(block.data());
    total += offset;
  }
  ::close(fd);
  state.SetBytesProcessed(total);
}

}  // namespace

BENCHMARK(BM_ReadFileOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindOrCreateAbsentCaller)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
