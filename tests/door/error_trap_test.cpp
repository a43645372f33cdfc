// Every exception that reaches a module's error trap ends the session
// through the error report, never as an abort: an allocation failure as
// error 7 (out of memory), any other exception as error 5, a Fault with its
// own number. The sysop is told in one line what failed, and where.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "door_session.h"
#include "harness/session.h"

namespace tempora::test {
namespace {

TEST(ErrorTrap, EveryExceptionEndsThroughTheErrorReport) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    const char* logged;  // the start of the log line
    const char* noted;   // the sysop's line
  };
  const Case cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, "Archway: ERROR #  7  in Line 4321 ",
       "out of memory (error 7, Out of Memory, at 4321)"},
      {"a string too long", [] { std::string().reserve(std::string().max_size() + 1); },
       "Archway: ERROR #  7  in Line 4321 ", "(error 7, Out of Memory, at 4321)"},
      {"anything else", [] { throw std::out_of_range("no such row"); },
       "Archway: ERROR #  5  in Line 4321 ",
       "no such row (error 5, Illegal Function Call, at 4321)"},
      {"a fault", [] { throw Fault(61, 0, "/bbs/node2/DOOR.SYS: disk full"); },
       "Archway: ERROR #  61  in Line 4321 ",
       "/bbs/node2/DOOR.SYS: disk full (error 61, Disk Full, at 4321)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s("door.cfg");
    EXPECT_TRUE(s.Run([&](Door& d) { d.Trap(4321, c.fail); }));
    const std::vector<std::string> log = s.ErrorLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind(c.logged, 0), 0u) << log[0];
    ASSERT_EQ(s.failureNotes.size(), 1u);
    EXPECT_NE(s.failureNotes[0].find(c.noted), std::string::npos) << s.failureNotes[0];
  }
}

TEST(ErrorTrap, StartUpRefusalsAreToldToTheSysop) {
  {
    SCOPED_TRACE("a missing drop file");
    Session s("door.cfg");
    s.WriteFile("door.cfg", ConfigText("NODE2/DOOR.SYS"));
    EXPECT_TRUE(s.Run([](Door& d) { d.DoorStartup(); }));
    ASSERT_EQ(s.failureNotes.size(), 1u);
    EXPECT_EQ(s.failureNotes[0],
              "drop file NODE2/DOOR.SYS: not found (error 53, File not found, at 30)");
  }
  {
    SCOPED_TRACE("a name of no drop-file kind");
    Session s("door.cfg");
    s.WriteFile("door.cfg", ConfigText("C:\\BBS\\CALLER.TXT"));
    EXPECT_TRUE(s.Run([](Door& d) { d.DoorStartup(); }));
    ASSERT_GE(s.failureNotes.size(), 2u);
    EXPECT_EQ(s.failureNotes[0], "drop file C:/BBS/CALLER.TXT: no drop-file kind has this name");
    EXPECT_EQ(s.failureNotes[1],
              "Configuration error!  You must specify the path to one of the following:");
  }
  {
    SCOPED_TRACE("no configuration file");
    Session s("");
    EXPECT_TRUE(s.Run([](Door& d) { d.DoorStartup(); }));
    ASSERT_EQ(s.failureNotes.size(), 1u);
    EXPECT_EQ(s.failureNotes[0], "command line: No Configuration file has been specified!");
  }
}

}  // namespace
}  // namespace tempora::test
