/*
 * Checks the decoder for GTUSER.BBS, a single line cut into fields at its blanks. Decode supplies
 * the time of reading, the port and the node, which do not come from the line, and returns a fresh
 * record. The minutes left depend on both sides: the allowances and logon time in the line, and
 * the time passed in.
 */
#include "dropfile/gtuser.h"

#include <gtest/gtest.h>

#include <functional>

#include "record_dump.h"
#include "test_support.h"

namespace tempora {
namespace {

// The default time is ten minutes after the fixture's logon at 14:05, which is where 45 - 10 = 35
// minutes left comes from.
SessionRecord Decode(const std::string& bytes, std::string now = "14:15", std::int16_t port = 2,
                     std::int16_t node = 4) {
  SessionRecord record;
  DecodeGtuserBbs(bytes, ReadMoment{now, "03-15-95"}, port, node, record);
  return record;
}

TEST(GtuserBbs, FixtureReadsIntoEveryField) {
  SessionRecord r;
  r.dropFileKind = DropFileKind::GtuserBbs;
  r.comPort = 2;
  r.nodeNumber = 4;
  // Upper-case letters count down from 117, so 'Q', character 81, gives level 36.
  r.securityLevel = 117 - 'Q';
  r.firstName = "ADA";
  r.lastName = "QUILL";
  r.userName = "ADA QUILL";
  r.lockedSpeed = "19200";
  r.connectSpeed = "2400";
  r.ansiAvailable = -1;
  r.lastCallDate = "03/14/95";
  r.gtuser.minutesAllowedA = 60;
  r.gtuser.minutesAllowedB = 45;
  r.logonTimeText = "14:05";
  r.logonMinute = 845;
  r.isSysop = -1;
  r.minutesLeftAtEntry = 35;  // the smaller 45, less 10 minutes since logon
  r.localDisplay = -1;
  SessionRecord actual = Decode(testing::DataFile("gtuser.bbs"));
  EXPECT_SAME_RECORD(actual, r);
}

TEST(GtuserBbs, SecurityLevelFromTheFirstCharacter) {
  struct Case {
    char first;
    int level;
  };
  // The ends of the three ranges: z to a give 1 to 26, Z to A 27 to 52, and 9 to 0 53 to 62. Other
  // characters give 63, including '\xe9', which is negative where char is signed.
  const Case cases[] = {{'z', 1},  {'a', 26}, {'Z', 27}, {'A', 52},
                        {'9', 53}, {'0', 62}, {'#', 63}, {'\xe9', 63}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(GtuserSecurityLevel(c.first), c.level);
  }
}

TEST(GtuserBbs, FieldsCutAtBlanks) {
  struct Case {
    const char* name;
    std::string line;
    const char* now;
    std::function<void(const SessionRecord&)> check;
  };
  const Case cases[] = {
      {"semicolon last name", "A ADA ; 1 2400 ANSI 03/14/95 60 45 x 14:05", "14:15",
       [](const SessionRecord& r) { EXPECT_EQ(r.userName, "ADA  "); }},
      {"local speed field", "A ADA Q 1 LOCAL ANSI 03/14/95 60 45 x 14:05", "14:15",
       [](const SessionRecord& r) {
         EXPECT_EQ(r.connectSpeed, "LOCAL");
         EXPECT_EQ(r.localMode, -1);
       }},
      {"not ANSI", "A ADA Q 1 2400 MONO 03/14/95 60 45 x 14:05", "14:15",
       [](const SessionRecord& r) {
         EXPECT_EQ(r.ansiAvailable, 0);
         EXPECT_EQ(r.isSysop, 0);
       }},
      {"blank right after the sixth is skipped", "A ADA Q 1 2400 ANSI  60 45 x y 14:05", "14:15",
       [](const SessionRecord& r) {
         // The doubled blank leaves no empty field, so 60 lands in the date and 45 in the first
         // allowance. The extra y keeps the line at eleven fields.
         EXPECT_EQ(r.lastCallDate, "60");
         EXPECT_EQ(r.gtuser.minutesAllowedA, 45);
       }},
      {"logon before midnight", "A ADA Q 1 2400 ANSI 03/14/95 60 45 x 23:50", "00:15",
       [](const SessionRecord& r) {
         EXPECT_EQ(r.minutesLeftAtEntry, 45 - 25);  // the smaller allowance, less 23:50 to 00:15
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(Decode(c.line + "\r\n", c.now));
  }
}

TEST(GtuserBbs, PortAndNodeFromTheConfigurationAtLeastOne) {
  // Zero and negative settings are both raised to 1.
  SessionRecord record = Decode(testing::DataFile("gtuser.bbs"), "14:15", 0, -3);
  EXPECT_EQ(record.comPort, 1);
  EXPECT_EQ(record.nodeNumber, 1);
}

TEST(GtuserBbs, LinesThatCannotBeCut) {
  struct Case {
    const char* name;
    std::string bytes;
    int error;
  };
  // The first three rows have too few blanks to cut. The last one cuts well but 99999 does not fit
  // 16 bits, hence another error number at the same location.
  const Case cases[] = {
      {"empty file", "", err::IllegalFunctionCall},
      {"blank line", "    \r\n", err::IllegalFunctionCall},
      {"eight blanks", "A B C D E F G H 14:05", err::IllegalFunctionCall},
      {"allowance beyond 16 bits", "A ADA Q 1 2400 ANSI 03/14/95 99999 45 x 14:05", err::Overflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Decode(c.bytes);
      ADD_FAILURE() << "no fault";
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.errorNumber(), c.error);
      EXPECT_EQ(fault.location(), 45);
    }
  }
}

}  // namespace
}  // namespace tempora
