// Any bytes at all, in any split: the console, the telnet decoder and the
// key decoder neither break nor depend on where the reads were cut.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "machine/console.h"
#include "machine/key_decoder.h"
#include "machine/telnet_decoder.h"

namespace tempora {
namespace {

// Random bytes, with the bytes that start sequences much more frequent than
// chance would make them, so that sequences are hit, broken and nested.
std::string RandomBytes(std::mt19937& rng, std::size_t size) {
  static const std::string kSpecial =
      "\x1b[;0123456789=?\"HfABCDJKmsuhl\r\n\x08\x09\x07\xff\xfa\xf0\xfb\xfc\xfd\xfe";
  // Both ends of these ranges are included, hence the size less one. The coin sends about half the
  // draws to the special bytes; the other half can be any byte, NUL and the special ones included.
  std::uniform_int_distribution<int> any(0, 255), pick(0, static_cast<int>(kSpecial.size()) - 1),
      coin(0, 1);
  std::string out;
  for (std::size_t i = 0; i < size; ++i)
    out += coin(rng) != 0 ? kSpecial[pick(rng)] : static_cast<char>(any(rng));
  return out;
}

std::vector<std::string> RandomSplit(std::mt19937& rng, const std::string& bytes) {
  std::vector<std::string> parts;
  // A length of 0 is wanted: it yields an empty part, so empty writes are tried too. The position
  // then stays put and the loop draws again. The last part is capped at what is left, so the parts
  // joined together are the input.
  std::uniform_int_distribution<int> length(0, 12);
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(length(rng)), bytes.size() - i);
    parts.push_back(bytes.substr(i, n));
    i += n;
  }
  return parts;
}

TEST(RobustnessTest, ConsoleGivesTheSameScreenHoweverTheBytesAreSplit) {
  // The fixed seed makes each run draw the same bytes, so a failing round number can be
  // reproduced.
  std::mt19937 rng(2026);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string bytes = RandomBytes(rng, 2000);
    Console whole, pieces;
    whole.SetWindow(1, 23);
    pieces.SetWindow(1, 23);
    whole.Write(bytes);
    for (const std::string& part : RandomSplit(rng, bytes)) pieces.Write(part);
    ASSERT_EQ(whole.Cells(), pieces.Cells());
    // The cursor is compared as well as the cells, since two equal screens could still go on
    // differently with the next byte.
    ASSERT_EQ(whole.CursorRow(), pieces.CursorRow());
    ASSERT_EQ(whole.CursorCol(), pieces.CursorCol());
    ASSERT_GE(whole.CursorRow(), 1);
    ASSERT_LE(whole.CursorRow(), kScreenRows);
    ASSERT_GE(whole.CursorCol(), 1);
    ASSERT_LE(whole.CursorCol(), kScreenCols);
  }
}

TEST(RobustnessTest, TelnetDecodingDoesNotDependOnTheSplit) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string bytes = RandomBytes(rng, 1000);
    TelnetDecoder a, b;
    std::string dataA, repliesA, dataB, repliesB;
    a.Decode(bytes, dataA, repliesA);
    // Decoder b has to remember an unfinished command from one part to the next, and its output
    // strings collect over all the calls before they are compared.
    for (const std::string& part : RandomSplit(rng, bytes)) b.Decode(part, dataB, repliesB);
    ASSERT_EQ(dataA, dataB);
    ASSERT_EQ(repliesA, repliesB);
  }
}

TEST(RobustnessTest, TelnetOutputDecodesBackToTheDoorsBytes) {
  std::mt19937 rng(11);
  for (int round = 0; round < 100; ++round) {
    std::string data = RandomBytes(rng, 500);
    std::erase(data, '\r');  // CR NUL and CR LF are folded on input by design
    std::string wire, back, replies;
    // A data byte FF goes out as FF FF and must come back as one FF. A single FF would read as the
    // start of a command, which could swallow data or call for a reply, so replies must stay
    // empty.
    TelnetDecoder::Encode(data, wire);
    TelnetDecoder decoder;
    decoder.Decode(wire, back, replies);
    ASSERT_EQ(back, data);
    ASSERT_EQ(replies, "");
  }
}

TEST(RobustnessTest, KeyDecoderGivesOnlyWellFormedKeys) {
  std::mt19937 rng(99);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    KeyDecoder decoder;
    std::string key;
    int keys = 0;
    for (const std::string& part : RandomSplit(rng, RandomBytes(rng, 500))) {
      decoder.Feed(part);
      for (;;) {
        KeyDecoder::Status s = decoder.Next(key, false);
        // About one incomplete answer in four is treated as a time-out, so sequences are given up
        // at random points. In the other cases the decoder keeps its bytes, and the next part may
        // complete them.
        if (s == KeyDecoder::Status::kIncomplete &&
            std::uniform_int_distribution<int>(0, 3)(rng) == 0)
          s = decoder.Next(key, true);
        if (s != KeyDecoder::Status::kKey) break;
        ++keys;
        // A key is one character, or two bytes of which the first is NUL, the PC form of an
        // extended key.
        ASSERT_TRUE(key.size() == 1 || (key.size() == 2 && key[0] == '\0'));
        ASSERT_NE(key, std::string(1, '\x7f'));  // DEL always becomes Backspace
      }
    }
    while (decoder.Next(key, true) == KeyDecoder::Status::kKey) ++keys;
    EXPECT_FALSE(decoder.HasPending());
    // Without this, a decoder that dropped all its input would pass.
    EXPECT_GT(keys, 0);
  }
}

}  // namespace
}  // namespace tempora
