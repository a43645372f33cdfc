// Telnet commands taken out of the caller's bytes and answered, however the
// reads split them.
#include "machine/telnet_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tempora {
namespace {

using namespace telnet;

std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

struct DecodeCase {
  const char* name;
  std::string wire;
  std::string data;
  std::string replies;
};

// Every case is decoded whole, and again cut at every possible point into
// two reads, and once a byte at a time: the result must not change.
TEST(TelnetDecoderTest, CommandsAreRemovedHoweverTheReadsSplitThem) {
  const std::vector<DecodeCase> cases = {
      {"plain data", "hello", "hello", ""},
      {"IAC IAC is one 0xFF", "a" + B({IAC, IAC}) + "b",
       "a\xff"
       "b",
       ""},
      {"CR NUL is CR", "x\r" + B({0}) + "y", "x\ry", ""},
      {"CR LF is CR", "x\r\ny", "x\ry", ""},
      {"CR alone stays", "x\ry", "x\ry", ""},
      {"LF alone stays", "x\ny", "x\ny", ""},
      {"CR with a command before its LF", "\r" + B({IAC, 241}) + "\n", "\r", ""},
      {"subnegotiation removed", "a" + B({IAC, SB, 24, 0, 'x', 't', IAC, IAC, 'm', IAC, SE}) + "b",
       "ab", ""},
      {"NOP, GA, AYT removed", B({IAC, 241}) + "a" + B({IAC, 249, IAC, 246}) + "b", "ab", ""},
      {"DO of a wanted option is accepted", B({IAC, DO, kEcho}), "", B({IAC, WILL, kEcho})},
      {"DO of another option is refused", "z" + B({IAC, DO, 31}), "z", B({IAC, WONT, 31})},
      {"WILL of a wanted option is accepted", B({IAC, WILL, kSuppressGoAhead}), "",
       B({IAC, DO, kSuppressGoAhead})},
      {"WILL kEcho from the caller is refused", B({IAC, WILL, kEcho}), "", B({IAC, DONT, kEcho})},
      {"WILL of another option is refused", B({IAC, WILL, 24}), "", B({IAC, DONT, 24})},
      {"DONT of an option that is off needs no answer", B({IAC, DONT, 24}), "", ""},
      {"WONT of an option that is off needs no answer", B({IAC, WONT, 24}), "", ""},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<std::string>> splits;
    splits.push_back({c.wire});
    for (std::size_t cut = 1; cut < c.wire.size(); ++cut)
      splits.push_back({c.wire.substr(0, cut), c.wire.substr(cut)});
    std::vector<std::string> bytewise;
    for (char ch : c.wire) bytewise.emplace_back(1, ch);
    splits.push_back(bytewise);
    for (const auto& reads : splits) {
      SCOPED_TRACE("in " + std::to_string(reads.size()) + " reads, first of " +
                   std::to_string(reads[0].size()));
      TelnetDecoder decoder;  // fresh: nothing offered yet
      std::string data, replies;
      for (const std::string& r : reads) decoder.Decode(r, data, replies);
      EXPECT_EQ(data, c.data);
      EXPECT_EQ(replies, c.replies);
    }
  }
}

TEST(TelnetDecoderTest, AfterTheGreetingConfirmationsAreNotAnsweredAgain) {
  TelnetDecoder decoder;
  EXPECT_EQ(decoder.Greeting(), B({IAC, WILL, kEcho, IAC, WILL, kSuppressGoAhead, IAC, WILL,
                                   kBinary, IAC, DO, kSuppressGoAhead, IAC, DO, kBinary}));
  std::string data, replies;
  // The caller agrees to everything: no answer may follow, or two sides
  // that answer each other would loop.
  decoder.Decode(B({IAC, DO, kEcho, IAC, DO, kSuppressGoAhead, IAC, DO, kBinary, IAC, WILL,
                    kSuppressGoAhead, IAC, WILL, kBinary}),
                 data, replies);
  EXPECT_EQ(replies, "");
  EXPECT_TRUE(decoder.LocalEnabled(kEcho));
  EXPECT_TRUE(decoder.RemoteEnabled(kBinary));
  // The caller turns binary off on its side: confirmed once.
  decoder.Decode(B({IAC, WONT, kBinary}), data, replies);
  EXPECT_EQ(replies, B({IAC, DONT, kBinary}));
  replies.clear();
  decoder.Decode(B({IAC, WONT, kBinary}), data, replies);
  EXPECT_EQ(replies, "");
  // It asks the door to stop echoing: it stops and says so.
  decoder.Decode(B({IAC, DONT, kEcho}), data, replies);
  EXPECT_EQ(replies, B({IAC, WONT, kEcho}));
  EXPECT_FALSE(decoder.LocalEnabled(kEcho));
  EXPECT_EQ(data, "");
}

TEST(TelnetDecoderTest, OutputDoublesIac) {
  std::string wire;
  TelnetDecoder::Encode(B({'a', 0xFF, 0xFF, 'b', 0xFE}), wire);
  EXPECT_EQ(wire, B({'a', 0xFF, 0xFF, 0xFF, 0xFF, 'b', 0xFE}));
}

}  // namespace
}  // namespace tempora
