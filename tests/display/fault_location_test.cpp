/*
 * Checks that a fault raised while sending tells which display step it came from. FailingLine
 * replaces the rig's line and throws on every send, and LocationOf runs an operation and returns
 * the location found in the fault. A fault thrown with location 0 comes out with the number of the
 * failing display step, while one that already has a location keeps it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "display/display_rig.h"
#include "machine/fault.h"

namespace tempora::test {
namespace {

// A line whose every send fails the way a broken device does.
class FailingLine final : public Line {
 public:
  explicit FailingLine(int location = 0) : location_(location) {}
  int OpenPort() override { return 0x1954; }
  void ClosePort() override {}
  int ReadPortChar() override { return 0; }
  bool CarrierDropped() override { return false; }
  void SendPortText(std::string_view) override { throw Fault(err::DeviceIo, location_); }

 private:
  int location_;
};

int LocationOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Fault& f) {
    EXPECT_EQ(f.errorNumber(), err::DeviceIo);
    return f.location();
  }
  // No case expects -1, so an operation that does not throw fails the location comparison too.
  ADD_FAILURE() << "no fault";
  return -1;
}

TEST(DisplayFaults, CarryTheLocationOfTheFailingStep) {
  const struct {
    const char* name;
    std::function<void(Display&)> operation;
    int location;
  } cases[] = {
      {"PutText output", [](Display& d) { d.PutText("x", TextStyle{}); }, 4457},
      {"NewLines", [](Display& d) { d.NewLines(1); }, 2065},
      {"ClearScreen", [](Display& d) { d.ClearScreen(0); }, 2020},
      // The empty PutText that positions the caller's cursor fails first.
      {"ClearToEol", [](Display& d) { d.ClearToEol(5, 1, 0); }, 4457},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayRig rig;
    FailingLine failing;
    // The line is swapped after the rig is built, because the rig's constructor opens its own
    // line.
    rig.display.SetLine(failing);
    EXPECT_EQ(LocationOf([&] { c.operation(rig.display); }), c.location);
  }
}

TEST(DisplayFaults, KeepALocationGivenFurtherDown) {
  DisplayRig rig;
  FailingLine failing(1234);
  rig.display.SetLine(failing);
  EXPECT_EQ(LocationOf([&] { rig.display.PutText("x", TextStyle{}); }), 1234);
}

}  // namespace
}  // namespace tempora::test
