// The three games played in a real session: a DOOR.SYS caller on the
// scripted line, the bank on its account and exchange files, and the games'
// chance played back from a known sequence. The bytes the caller receives
// are checked text by text and as the caller's screen; the exchange file is
// read back after every play.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bank.h"
#include "app/exchange_file.h"
#include "app/games/games.h"
#include "app/games/number_draw.h"
#include "app/games/race.h"
#include "app/games/random_source.h"
#include "app/games/slots.h"
#include "app/games/wager.h"
#include "bank_at_menu.h"
#include "bank_test_support.h"
#include "game_session.h"
#include "harness/file_bytes.h"
#include "harness/session.h"
#include "machine/console.h"

namespace tempora {
namespace {

namespace fs = std::filesystem;
using banktest::Count;
using banktest::ExpectInOrder;
using namespace gametest;

// The question as a session with a largest wager of 10 shows it, at row 15, so it only fits tests
// that keep that maximum.
const std::string kWagerQuestion =
    ESC "[15;1H" ESC "[0;1;33mEnter your wager(max= 10), or 0 to quit: ";

// ---------------------------------------------------------------- car race

TEST(RaceSession, WinOnCarThree) {
  // The wager ends with Enter, while the car is a single key with no Enter after it.
  GameSession s;
  s.Type("5\r3");
  ASSERT_TRUE(s.Play(PlayRace, CarThreeWins()));

  // Everything the caller should receive, in sending order: the wager question, the five tracks,
  // the car question, each step of the race, then the result.
  std::vector<std::string> texts{kWagerQuestion};
  for (int car = 1; car <= 5; ++car) texts.push_back(TrackText(car));
  texts.push_back(CarQuestionText(5));
  // The expected steps come from drawing the race a second time from an equal sequence of chance
  // values, so they follow the draw's own rules and need no fixed list here.
  for (const RaceStep& step : DrawRace(*std::make_unique<SequenceRandom>(CarThreeWins())).steps) {
    texts.push_back(RaceStepText(step));
  }
  // The text names the gross payout, 5 times the wager of 5, which is 25. The account entries
  // below hold the net gain instead.
  texts.push_back(ESC "[21;1H" ESC "[0;1;37mThe winner was Car # 3" ESC
                      "[0;1;32m.  You have WON 25 minutes!!" ESC "[22;1H");
  ExpectInOrder(s.Sent(), texts);
  EXPECT_EQ(Count(s.Sent(), "Place your"), 1u);

  // Net of the wager: 25 - 5 = 20. The exchange file already held 5 minutes, so its total becomes
  // 5 + 20 = 25; that it equals the payout is a coincidence.
  EXPECT_EQ(s.bank().SessionAdjustment, 20);
  EXPECT_EQ(s.bank().ReportedAdjustment, 20);
  EXPECT_EQ(s.Exchange().adjustmentTotal, 25);
  EXPECT_EQ(s.Exchange().exchangeFlags, 0xfd);
  // One reseed, before the first step was drawn; one value per step.
  EXPECT_EQ(s.random().reseeds(), 1);
  // Car 3 takes 59 of the steps. The other 4 can be read off the rows below: two by car 1, one
  // each by cars 2 and 5, none by car 4.
  EXPECT_EQ(s.random().takenSinceReseed(), 4u + 59u);

  // The rows as they stand at the end, with trailing blanks dropped. Losing cars keep the bar at
  // the end of their track; the winner's row ends with the car itself.
  EXPECT_EQ(s.CallerRows(15, 22),
            // The field at column 41 covers the question's last blank.
            "Enter your wager(max= 10), or 0 to quit:5\n"
            "   O1=o                                                        |\n"
            "  O2=o                                                         |\n"
            "                                                            O3=o\n"
            " O4=o                                                          |\n"
            "  O5=o                                                         |\n"
            "The winner was Car # 3.  You have WON 25 minutes!!\n"
            "\n");
}

// The same race as in the win, with only the picked car changed, so the difference in outcome
// comes from the bet alone.
TEST(RaceSession, LossOnCarOne) {
  GameSession s;
  s.Type("5\r1");
  ASSERT_TRUE(s.Play(PlayRace, CarThreeWins()));
  ExpectInOrder(s.Sent(), {CarQuestionText(5),
                           ESC "[21;1H" ESC "[0;1;37mThe winner was Car # 3" ESC
                               "[0;1;31m.  Sorry, you have lost your 5 minute wager" ESC "[22;1H"});
  EXPECT_EQ(s.bank().SessionAdjustment, -5);
  // The 5 minutes held before the play less the lost wager of 5.
  EXPECT_EQ(s.Exchange().adjustmentTotal, 0);
  EXPECT_EQ(s.CallerRows(21, 21),
            "The winner was Car # 3.  Sorry, you have lost your 5 minute wager\n");
}

TEST(RaceSession, CarQuestionRepeatsUntilOneToFive) {
  GameSession s;
  // After the wager, the keys 0, 6 and x are each refused and 2 is taken, which makes four
  // showings of the question. Car 3 still wins, so the bet on car 2 loses.
  s.Type("5\r06x2");
  ASSERT_TRUE(s.Play(PlayRace, CarThreeWins()));
  EXPECT_EQ(Count(s.Sent(), CarQuestionText(5)), 4u);
  EXPECT_EQ(s.bank().SessionAdjustment, -5);
}

// The loss is booked before the animation starts, so a caller who drops the line while the cars
// are moving can't escape it.
TEST(RaceSession, HangUpDuringTheRaceKeepsTheLoss) {
  // Where the race's twentieth step starts in a full run.
  std::size_t cut = 0;
  {
    GameSession full;
    full.Type("5\r1");
    ASSERT_TRUE(full.Play(PlayRace, CarThreeWins()));
    // Car 3 starts at position 1, so reaching 17 is its 16th step; with the other cars' 4 steps
    // that makes the twentieth.
    cut = full.Sent().find(RaceStepText({3, 17}));
    ASSERT_NE(cut, std::string::npos);
  }
  GameSession s;
  s.Type("5\r1");
  // The second run has the same keys and chance as the full one and so sends the same bytes, which
  // lets an offset measured there mark the place to cut here.
  s.HangUpAfterSent(cut);
  // A play returns false when the caller is lost before its end, and true when it finishes or the
  // caller quits.
  EXPECT_FALSE(s.Play(PlayRace, CarThreeWins()));
  EXPECT_EQ(s.Sent().find("The winner was"), std::string::npos);
  EXPECT_EQ(s.Sent().find(RaceStepText({3, 17})), std::string::npos);
  EXPECT_EQ(s.Exchange().adjustmentTotal, 0);
  EXPECT_EQ(s.bank().ReportedAdjustment, -5);
}

// ------------------------------------------------------------ slot machine

const std::vector<double> kTwoCherries{Symbol(Cherry), Symbol(Cherry), Symbol(Orange), Symbol(Plum),
                                       Symbol(Bar)};
// Four plums in a row, but starting at reel 2 behind a bell: a run that doesn't begin at reel 1
// pays nothing.
const std::vector<double> kNothing{Symbol(Bell), Symbol(Plum), Symbol(Plum), Symbol(Plum),
                                   Symbol(Plum)};

TEST(SlotSession, WinWithTwoCherries) {
  GameSession s;
  s.Type("5\r");
  ASSERT_TRUE(s.Play(PlaySlots, kTwoCherries));

  // The picture goes out whole but for its end-of-file mark.
  std::string art = test::ReadAll(fs::path(TEMPORA_SOURCE_DIR) / "data/slotmach.ans");
  // Checked before it is removed, so that a picture without the mark fails here instead of losing
  // a real character.
  ASSERT_EQ(art.back(), '\x1a');
  art.pop_back();
  std::vector<std::string> texts{kWagerQuestion, ESC "[16;1H", art};
  const Reels reels{Cherry, Cherry, Orange, Plum, Bar};
  // Each reel runs through all its frames and stops on its symbol before the next one starts, so
  // the frames are expected reel by reel.
  for (int reel = 1; reel <= 5; ++reel) {
    for (const std::string& frame : ReelFrames(reel, reels[reel - 1])) texts.push_back(frame);
  }
  texts.push_back(ESC "[22;1H ");
  texts.push_back(ESC "[22;1H" ESC "[0;1;32mYou have WON  20 minutes!     ");
  ExpectInOrder(s.Sent(), texts);
  // Column 10 is where reel 1 is drawn, so this counts how often the cursor is sent there.
  EXPECT_EQ(Count(s.Sent(), ESC "[19;10H"), 19u);

  // Two cherries pay 4 times the wager: 20 gross, 15 net, and 5 + 15 = 20 in the exchange file.
  EXPECT_EQ(s.bank().SessionAdjustment, 15);
  EXPECT_EQ(s.Exchange().adjustmentTotal, 20);
  EXPECT_EQ(s.Exchange().exchangeFlags, 0xfd);
  EXPECT_EQ(s.random().reseeds(), 1);
  // One chance value for each reel, all taken after the single reseed.
  EXPECT_EQ(s.random().takenSinceReseed(), 5u);

  const std::string rows = s.CallerRows(19, 22);
  EXPECT_NE(rows.find("Cherry"), std::string::npos);
  const std::string reelRow = s.CallerRows(19, 19);
  // Offset 9 is screen column 10. Five faces of 7 characters and four gaps of 3 between them make
  // the 47 characters compared.
  EXPECT_EQ(reelRow.substr(9, 47),
            " Cherry\xb3 \xb3 Cherry\xb3 \xb3 Orange\xb3 \xb3  Plum \xb3 \xb3  =BAR=")
      << reelRow;
  EXPECT_EQ(s.CallerRows(22, 22), "You have WON  20 minutes!\n");
}

TEST(SlotSession, LossWithARightHandPlumRun) {
  GameSession s;
  s.Type("2\r");
  ASSERT_TRUE(s.Play(PlaySlots, kNothing));
  ExpectInOrder(s.Sent(), {ESC "[22;1H ",
                           ESC "[22;1H" ESC "[0;1;31mSorry, you have lost your  2 minute wager."});
  EXPECT_EQ(s.bank().SessionAdjustment, -2);
  // The 5 minutes held before, less the wager of 2.
  EXPECT_EQ(s.Exchange().adjustmentTotal, 3);
}

TEST(SlotSession, HangUpWhileTheReelsSpinKeepsTheLoss) {
  std::size_t cut = 0;
  {
    GameSession full;
    full.Type("2\r");
    ASSERT_TRUE(full.Play(PlaySlots, kNothing));
    // Reel 1 has stopped by then and reel 2 has shown nothing, so the cut falls in the middle of
    // the spin.
    cut = full.Sent().find(ESC "[19;20H");  // reel 2's first frame
    ASSERT_NE(cut, std::string::npos);
  }
  GameSession s;
  s.Type("2\r");
  s.HangUpAfterSent(cut);
  EXPECT_FALSE(s.Play(PlaySlots, kNothing));
  EXPECT_EQ(s.Sent().find(ESC "[19;20H"), std::string::npos);
  EXPECT_EQ(s.Exchange().adjustmentTotal, 3);
}

// ------------------------------------------------------- four-digit draw

TEST(NumberSession, ThreeMatchesPayEightTimes) {
  GameSession s;
  s.Type("2\r1234\r");
  // The draw 1934 is compared with the guess 1234 place by place: the first, third and fourth
  // digits agree. Three matches pay 8 times the wager, 16 minutes, for a net gain of 14 and a
  // total of 5 + 14 = 19.
  ASSERT_TRUE(s.Play(PlayNumbers, {Digit(1), Digit(9), Digit(3), Digit(4)}));
  ExpectInOrder(
      s.Sent(),
      {kWagerQuestion, ESC "[17;1H" ESC "[0;1;33mEnter a 4 digit number (Wager is  2 mins): ",
       ESC "[18;1H" ESC "[0;1;37mThe computer has randomly selected =====>  1934",
       ESC "[20;1H" ESC "[0;1;32mYou have WON  16 minutes!     "});
  EXPECT_EQ(s.bank().SessionAdjustment, 14);
  EXPECT_EQ(s.Exchange().adjustmentTotal, 19);
  EXPECT_EQ(s.random().reseeds(), 1);
  EXPECT_EQ(s.random().takenSinceReseed(), 4u);
  EXPECT_EQ(s.CallerRows(17, 20),
            "Enter a 4 digit number (Wager is  2 mins): 1234\n"
            "The computer has randomly selected =====>  1934\n"
            "\n"
            "You have WON  16 minutes!\n");
}

TEST(NumberSession, NoMatchLosesTheWager) {
  GameSession s;
  s.Type("2\r1234\r");
  // The drawn 0071 does contain a 1, but not in the place where the guess 1234 has it, so it
  // doesn't count. The number is shown with its leading zeros.
  ASSERT_TRUE(s.Play(PlayNumbers, {Digit(0), Digit(0), Digit(7), Digit(1)}));
  ExpectInOrder(s.Sent(),
                {ESC "[18;1H" ESC "[0;1;37mThe computer has randomly selected =====>  0071",
                 ESC "[20;1H" ESC "[0;1;31mSorry, you have lost your  2 minute wager -    "});
  EXPECT_EQ(s.bank().SessionAdjustment, -2);
  EXPECT_EQ(s.Exchange().adjustmentTotal, 3);
}

TEST(NumberSession, GuessQuestionRepeatsUntilFourCharacters) {
  GameSession s;
  // A guess of three characters and an empty one are both asked again; 12ab fills the field and is
  // taken.
  s.Type("2\r123\r\r12ab\r");
  ASSERT_TRUE(s.Play(PlayNumbers, {Digit(1), Digit(2), Digit(0), Digit(0)}));
  EXPECT_EQ(Count(s.Sent(), "Enter a 4 digit number"), 3u);
  // Letters are accepted and never match: 1 and 2 do, so 4 times the wager.
  EXPECT_NE(s.Sent().find("You have WON  8 minutes!"), std::string::npos);
  // 4 times 2 is 8 minutes won, less the wager of 2.
  EXPECT_EQ(s.bank().SessionAdjustment, 6);
}

// The counterpart of the hang-ups that keep a loss: a win is also booked before the result is
// sent, so losing the line doesn't take it away.
TEST(NumberSession, HangUpBeforeTheDrawIsShownKeepsTheWin) {
  // What the door sends up to the guess's last echo: a caller who never
  // presses Enter gets nothing more before the field's time-out.
  std::size_t cut = 0;
  {
    GameSession upToGuess;
    upToGuess.Type("2\r1234");
    // No chance values are given because this run never gets as far as the draw; it ends false
    // when the guess field times out.
    ASSERT_FALSE(upToGuess.Play(PlayNumbers));
    cut = upToGuess.Sent().size();
  }
  GameSession s;
  s.Type("2\r1234\r");
  // Gone one byte into the first text after the guess.
  s.HangUpAfterSent(cut + 1);
  EXPECT_FALSE(s.Play(PlayNumbers, {Digit(1), Digit(9), Digit(3), Digit(4)}));
  EXPECT_EQ(s.Sent().find("1934"), std::string::npos);
  EXPECT_EQ(s.Exchange().adjustmentTotal, 19);
}

// --------------------------------------------------- shared by all games

bool FirstRaceStep(const Screen& screen) {
  // Rows 16 to 20 are the five tracks. A car waiting at the start has its O in column 2, so an O
  // in column 3 means that one has moved a single step.
  for (int row = 16; row <= 20; ++row) {
    if (screen.at(row, 3).ch == 'O') return true;
  }
  return false;
}
bool FirstReelFrame(const Screen& screen) {
  // Reel 1's face fills columns 10 to 16 of row 19, and its symbol text shows up within these six.
  for (int col = 11; col <= 16; ++col) {
    if (screen.at(19, col).ch != ' ') return true;
  }
  return false;
}
bool DrawnNumber(const Screen& screen) {
  return screen.text_dump(18, 18).find("The computer has") != std::string::npos;
}

// Runs each game once to a win and once to a loss, and compares the exchange total at the moment
// the play first becomes visible with the total at the end. Equal totals prove that the file was
// written before the caller could see any outcome.
TEST(GameSession, PlayIsInTheExchangeFileBeforeAnyOfItShows) {
  const struct {
    const char* name;
    void (*play)(Bank&);
    const char* typed;
    std::vector<double> chance;
    bool (*shown)(const Screen&);
    int total;  // 5 before the play
  } cases[] = {
      {"race won", PlayRace, "5\r3", CarThreeWins(), FirstRaceStep, 25},
      {"race lost", PlayRace, "5\r2", CarThreeWins(), FirstRaceStep, 0},
      {"slots won", PlaySlots, "5\r", kTwoCherries, FirstReelFrame, 20},
      {"slots lost", PlaySlots, "5\r", kNothing, FirstReelFrame, 0},
      {"number won",
       PlayNumbers,
       "2\r1234\r",
       {Digit(1), Digit(9), Digit(3), Digit(4)},
       DrawnNumber,
       19},
      {"number lost",
       PlayNumbers,
       "2\r1234\r",
       {Digit(0), Digit(0), Digit(0), Digit(0)},
       DrawnNumber,
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameSession s;
    // Set before the play begins, since the total has to be caught at the first screen on which
    // the predicate holds.
    s.WatchForPlay(c.shown);
    s.Type(c.typed);
    ASSERT_TRUE(s.Play(c.play, c.chance));
    EXPECT_EQ(s.TotalWhenPlayShown(), c.total);
    EXPECT_EQ(s.Exchange().adjustmentTotal, c.total);
  }
}

TEST(GameSession, WagersOutsideTheRangeAskAgain) {
  const struct {
    const char* name;
    const char* typed;
    int maxWager;
    int questions;  // times the wager question was shown
    int wager;      // the wager lost in the end
  } cases[] = {
      {"negative", "-1\r5\r", 10, 2, 5},
      {"above the maximum", "11\r5\r", 10, 2, 5},
      {"negative, then 99 above the maximum", "-5\r99\r5\r", 10, 3, 5},
      {"a number then text counts the number", "7x\r", 10, 1, 7},
      {"a leading blank is skipped", " 4\r", 10, 1, 4},
      {"the two-character field keeps 150 to 15", "150\r", 150, 1, 15},
      {"a maximum above 99 still allows 99", "99\r", 150, 1, 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a session of its own, because the largest wager is fixed when the session is
    // built.
    GameSession s({.maxWager = c.maxWager});
    s.Type(c.typed);
    // The guess for the number game, read once a wager has been accepted. The draw 0000 matches
    // none of 1234, so the whole wager is lost and the adjustment reveals which number the field
    // was read as.
    s.Type("1234\r");
    ASSERT_TRUE(s.Play(PlayNumbers, {Digit(0), Digit(0), Digit(0), Digit(0)}));
    EXPECT_EQ(Count(s.Sent(), "Enter your wager(max="), static_cast<std::size_t>(c.questions));
    EXPECT_EQ(s.bank().SessionAdjustment, -c.wager);
    // The total may go below zero: losing 99 leaves 5 - 99 = -94.
    EXPECT_EQ(s.Exchange().adjustmentTotal, 5 - c.wager);
  }
}

// A sysop's largest wager below 1 leaves no game to play, but the question's
// "or 0 to quit" still lets the caller out.
TEST(GameSession, ALargestWagerBelowOneLeavesOnlyTheWayOut) {
  for (const int maxWager : {0, -5}) {
    SCOPED_TRACE(maxWager);
    GameSession s({.maxWager = maxWager});
    const std::string before = test::ReadAll(s.ExchangePath());
    // 1 is above either maximum and -1 is negative, so both are asked again; the 0 then quits.
    // That gives the three questions counted below.
    s.Type("1\r-1\r0\r");
    ASSERT_TRUE(s.Play(PlayRace));
    EXPECT_EQ(Count(s.Sent(), "Enter your wager(max=" + NumText(maxWager) + "), or 0 to quit: "),
              3u);
    EXPECT_EQ(s.Sent().find("O1=o"), std::string::npos);
    // All the typed keys were used, so the game didn't leave before reaching the 0.
    EXPECT_EQ(s.Pending(), 0u);
    EXPECT_EQ(s.bank().SessionAdjustment, 0);
    EXPECT_EQ(test::ReadAll(s.ExchangePath()), before);
  }
}

TEST(GameSession, ZeroTextOrNothingQuitsWithNothingShownOrWritten) {
  for (const RegisteredGame& game : Games()) {
    // Text without a leading number counts as 0, as does an empty field, so all three inputs quit
    // at the first question.
    for (const char* typed : {"0\r", "\r", "ab\r"}) {
      SCOPED_TRACE(std::string(game.journalName) + " " + ::testing::PrintToString(typed));
      GameSession s;
      const std::string before = test::ReadAll(s.ExchangePath());
      s.Type(typed);
      ASSERT_TRUE(s.Play(game.play));
      EXPECT_EQ(Count(s.Sent(), "Enter your wager"), 1u);
      // Whichever game is running, the first sign of each of the three must be absent: a car, the
      // place where the slot picture starts, and the guess question.
      EXPECT_EQ(s.Sent().find("O1=o"), std::string::npos);
      EXPECT_EQ(s.Sent().find(ESC "[16;1H"), std::string::npos);
      EXPECT_EQ(s.Sent().find("Enter a 4 digit"), std::string::npos);
      EXPECT_EQ(s.bank().SessionAdjustment, 0);
      // Compared byte for byte, so even a rewrite that kept the total but changed another field
      // would fail.
      EXPECT_EQ(test::ReadAll(s.ExchangePath()), before);
    }
  }
}

TEST(GameSession, PlainCallerGetsTheNoticeAndNoGame) {
  for (const RegisteredGame& game : Games()) {
    SCOPED_TRACE(game.journalName);
    GameSession s({.ansi = false});
    const std::string before = test::ReadAll(s.ExchangePath());
    s.Type("\r");  // the race's continue prompt
    const double start = s.clock().Time();
    ASSERT_TRUE(s.Play(game.play));
    // Searching backwards from position 0 can only match at the start, so the notice must be the
    // first thing sent.
    EXPECT_EQ(s.Sent().rfind(std::string(kAnsiOnlyNotice), 0), 0u) << s.Sent();
    EXPECT_EQ(s.Sent().find("wager"), std::string::npos);
    EXPECT_EQ(test::ReadAll(s.ExchangePath()), before);
    // The race waits for Enter after the notice and uses up the typed key; the other two games
    // just pause and go on.
    if (game.play == PlayRace) {
      EXPECT_NE(s.Sent().find("Press <ENTER> to Continue"), std::string::npos);
      EXPECT_EQ(s.Pending(), 0u);
    } else {
      // About three seconds, and the Enter is left unread.
      EXPECT_NEAR(s.clock().Time() - start, 3.0, 0.1);
      EXPECT_EQ(s.Pending(), 1u);
      EXPECT_EQ(s.Sent(), kAnsiOnlyNotice);
    }
  }
}

TEST(GameSession, WagerAboveTheTimeRemainingIsAcceptedAndCanBeLost) {
  // Only 3 minutes remain, yet the wager of 10 is accepted: the limit is the largest wager, not
  // the caller's time.
  GameSession s({.minutesLeft = 3});
  s.Type("10\r1234\r");
  ASSERT_TRUE(s.Play(PlayNumbers, {Digit(0), Digit(0), Digit(0), Digit(0)}));
  EXPECT_EQ(s.bank().SessionAdjustment, -10);
  EXPECT_EQ(s.Exchange().adjustmentTotal, -5);
  // The snapshot is taken again after the loss so that the time remaining is worked out from
  // current figures.
  s.bank().TakeTimeLeftSnapshot();
  EXPECT_LT(s.bank().TimeRemaining(), 1);
}

}  // namespace
}  // namespace tempora
