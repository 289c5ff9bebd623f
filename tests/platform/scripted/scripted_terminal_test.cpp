// The scripted terminal's steps between the events: a clock step and a
// snapshot act only when the program waits and reads past them, in the
// order of the script; a check for waiting keys never passes one.
#include "platform/scripted/scripted_terminal.h"

#include <gtest/gtest.h>

#include "platform/display/keys.h"
#include "platform/values/clock.h"

namespace tk {
namespace {

TEST(ScriptedTerminal, StepsActWhenTheProgramWaitsAndReadsPastThem) {
  ScriptedTerminal terminal;
  ManualClock clock(70744, 3600001);
  ScreenBuffer first(25), second(25);
  first.put(1, 1, "first", 0x07);
  second.put(1, 1, "second", 0x07);

  terminal.typeAhead("Esc").snapshot().advanceClock(clock, 500).send("Enter").snapshot();
  terminal.present(first, 2, 3);
  EXPECT_EQ(terminal.nextEvent(false)->key, key::kEsc) << "typed ahead";
  EXPECT_FALSE(terminal.nextEvent(false)) << "a waiting-key check stops at a step";
  EXPECT_TRUE(terminal.snapshots().empty());

  EXPECT_EQ(terminal.nextEvent(true)->key, key::kEnter);
  EXPECT_EQ(clock.now(), 3600501) << "the clock moved on past its step";
  ASSERT_EQ(terminal.snapshots().size(), 1u);
  EXPECT_EQ(terminal.snapshots()[0].text(1, 1, 5), "first");
  EXPECT_EQ(terminal.snapshots()[0].cursor, (ScriptedTerminal::Point{2, 3}));

  terminal.present(second, 0, 0);
  EXPECT_TRUE(terminal.run([&] { (void)terminal.nextEvent(true); }).has_value()) << "the script ran out after it";
  ASSERT_EQ(terminal.snapshots().size(), 2u);
  EXPECT_EQ(terminal.snapshots()[1].text(1, 1, 6), "second");
  EXPECT_EQ(terminal.eventsLeft(), 0u);
}

}  // namespace
}  // namespace tk
