/*
 * Runs the account tool on a small account file in a scratch directory and compares its exit
 * status, its output and the exact bytes it leaves on disk. Each test starts from the same four
 * records, and tests that need damage, odd names or a leftover intent write their own files over
 * them first. Most checks are tables of command lines run in a loop, so a loop that changes the
 * file has to restore it on each round. Status 0 stands for success, 1 for a refused change or a
 * problem found in the data, and 2 for a command line the tool cannot accept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account_file.h"
#include "app/account_test_support.h"
#include "app/intent_record.h"
#include "tools/tool_runner.h"

namespace tempora {
namespace {

using testing::FileOf;
using testing::ReadBytes;
using testing::RunTool;
using testing::ScratchDir;
using testing::ToolResult;
using testing::WriteBytes;

// Builds a record whose withdrawn count is the deposited count negated, so -10 deposited gives 10
// withdrawn. The cast is needed because negation yields an int, which braces refuse to narrow. A
// deposited count of -32768 has no 16-bit negation, so don't pass it.
AccountRecord Account(std::string_view name, std::int16_t balance, std::int16_t deposited = 0) {
  return AccountRecord{AccountKey(name), balance, "06-15-2026", deposited,
                       static_cast<std::int16_t>(-deposited)};
}

// The order matters: it is sorted neither by name nor by balance, so a listing in file order
// cannot pass for a sorted one. Two balances tie at 120, one is negative, and one name holds a
// comma and quotes that CSV and JSON must escape. Tests below also pick records by index, and the
// tool's record numbers are one higher: kFixture[1] is record 2.
const std::vector<AccountRecord> kFixture = {
    Account("Zoe Quinn", 15, 5),
    Account("Ann Lee", 120, -10),
    Account("Smith, \"Bob\"", 120),
    Account("Mia", -2),
};

// GoogleTest makes a new object for each test, so no files pass from one test to the next, but all
// runs within one test share the directory.
class AccountsTool : public ::testing::Test {
 protected:
  // Only the account file is written; there is no journal and no intent record until a test or the
  // tool makes one.
  void SetUp() override { WriteBytes(dat(), FileOf(kFixture)); }
  std::string dat() const { return dir.File("tempora.dat"); }
  // The input is what import reads as its CSV text; other commands can leave it empty.
  ToolResult Run(const std::vector<std::string>& args, const std::string& input = {}) {
    return RunTool(dir.path().string(), args, input);
  }
  ScratchDir dir;
};

TEST_F(AccountsTool, ReadingCommandsShowTheFile) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::string header =
      "Name                                     Balance  Last date  Deposited Withdrawn\n";
  // Pads the name to the 40 columns of the name field. It counts bytes, so it suits plain ASCII
  // names only, and a name over 40 would make the subtraction wrap round to a huge count.
  auto row = [](std::string name, const char* rest) {
    return name + std::string(40 - name.size(), ' ') + rest;
  };
  const std::string ann = row("Ann Lee", "     120  06-15-2026       -10        10\n");
  const std::string mia = row("Mia", "      -2  06-15-2026         0         0\n");
  const std::string bob = row("Smith, \"Bob\"", "     120  06-15-2026         0         0\n");
  const std::string zoe = row("Zoe Quinn", "      15  06-15-2026         5        -5\n");
  // A plain list must equal the list sorted by name, and both "--sort name" spellings of an
  // option, with a blank or an equals sign, are tried. Sorting by balance puts the highest first;
  // Ann Lee precedes Smith at 120, which fits both name order and file order, so the row does not
  // settle which rule breaks ties. Exports keep the file's order, and show counts records from 1.
  const Case cases[] = {
      {{"list"}, header + ann + mia + bob + zoe},
      {{"list", "--sort", "balance"}, header + ann + bob + zoe + mia},
      {{"list", "--sort=name"}, header + ann + mia + bob + zoe},
      {{"show", "Zoe Quinn"},
       "Name:            Zoe Quinn\nRecord:          1\nBalance:         15\nLast date:       "
       "06-15-2026\n"
       "Deposited today: 5\nWithdrawn today: -5\n"},
      {{"export", "--csv"},
       "name,balance,lastDate,depositedToday,withdrawnToday\nZoe Quinn,15,06-15-2026,5,-5\n"
       "Ann Lee,120,06-15-2026,-10,10\n\"Smith, "
       "\"\"Bob\"\"\",120,06-15-2026,0,0\nMia,-2,06-15-2026,0,0\n"},
      {{"export", "--json"},
       "[\n  {\"name\": \"Zoe Quinn\", \"balance\": 15, \"lastDate\": \"06-15-2026\", "
       "\"depositedToday\": 5, "
       "\"withdrawnToday\": -5},\n"
       "  {\"name\": \"Ann Lee\", \"balance\": 120, \"lastDate\": \"06-15-2026\", "
       "\"depositedToday\": -10, "
       "\"withdrawnToday\": 10},\n"
       "  {\"name\": \"Smith, \\\"Bob\\\"\", \"balance\": 120, \"lastDate\": \"06-15-2026\", "
       "\"depositedToday\": 0, "
       "\"withdrawnToday\": 0},\n"
       "  {\"name\": \"Mia\", \"balance\": -2, \"lastDate\": \"06-15-2026\", \"depositedToday\": "
       "0, "
       "\"withdrawnToday\": 0}\n]\n"},
      {{"check"}, "4 records, 0 deleted, 0 problems\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const ToolResult result = Run(c.args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
  }
  // One comparison after the loop is enough, because a write by any of the reading commands would
  // still show here.
  EXPECT_EQ(ReadBytes(dat()), FileOf(kFixture));
}

// Each row gives a command that must fail, with its exit status and a piece of the message that
// tells the user why.
TEST_F(AccountsTool, RefusedInputChangesNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"show unknown", {"show", "Nobody"}, "", 1, "no account named \"Nobody\""},
      {"set unknown", {"set", "Nobody", "5"}, "", 1, "no account named \"Nobody\""},
      {"delete unknown", {"delete", "ann lee"}, "", 1, "no account named \"ann lee\""},
      {"rename unknown", {"rename", "Nobody", "nobody"}, "", 1, "no account named \"Nobody\""},
      {"rename onto an account",
       {"rename", "Mia", "Ann Lee"},
       "",
       1,
       "an account named \"Ann Lee\" is there already; nothing changed"},
      {"rename to a name over 40",
       {"rename", "Mia", std::string(41, 'x')},
       "",
       1,
       "name longer than 40 characters"},
      {"name over 40", {"set", std::string(41, 'x'), "5"}, "", 1, "name longer than 40 characters"},
      {"balance too high", {"set", "Mia", "32768"}, "", 1, "outside -32768..32767"},
      {"balance too low", {"set", "Mia", "-32769"}, "", 1, "outside -32768..32767"},
      {"balance not a number", {"set", "Mia", "12x"}, "", 1, "malformed balance \"12x\""},
      {"balance empty", {"set", "Mia", ""}, "", 1, "malformed balance"},
      {"csv wrong header", {"import", "--csv"}, "name,minutes\nMia,5\n", 1, "the header must be"},
      {"csv short row",
       {"import", "--csv"},
       "name,balance\nMia,5\nAnn Lee\n",
       1,
       "CSV line 3: 1 columns, expected 2"},
      {"csv long row",
       {"import", "--csv"},
       "name,balance\nMia,5,6\n",
       1,
       "CSV line 2: 3 columns, expected 2"},
      {"csv bad balance late",
       {"import", "--csv"},
       "name,balance\nNew,5\nMia,99999\n",
       1,
       "CSV line 3: balance"},
      {"csv name over 40",
       {"import", "--csv"},
       "name,balance\n" + std::string(41, 'n') + ",1\n",
       1,
       "name longer than 40"},
      {"csv duplicate name",
       {"import", "--csv"},
       "name,balance\nMia,1\nMia,2\n",
       1,
       "also on line 2"},
      {"csv bad date",
       {"import", "--csv"},
       "name,balance,lastDate,depositedToday,withdrawnToday\nMia,1,2026-06-15,0,0\n",
       1,
       "is not mm-dd-yyyy"},
      {"csv open quote", {"import", "--csv"}, "name,balance\n\"Mia,1\n", 1, "unterminated quote"},
      {"csv empty", {"import", "--csv"}, "", 1, "no header line"},
      {"unknown command", {"frobnicate"}, "", 2, "unknown command \"frobnicate\""},
      {"missing argument", {"set", "Mia"}, "", 2, "wrong number of arguments"},
      {"bad sort", {"list", "--sort", "size"}, "", 2, "--sort takes name or balance"},
      {"bad export format", {"export", "--xml"}, "", 2, "give --csv or --json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolResult result = Run(c.args, c.input);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // Compared after each case, both to pin a stray write to the command that made it and because
    // the next case relies on the untouched file.
    EXPECT_EQ(ReadBytes(dat()), FileOf(kFixture));
  }
}

TEST_F(AccountsTool, MissingFileIsAnErrorExceptForImport) {
  const std::string other = dir.File("other.dat");
  // Compact is here beside two reading commands because it opens the file to change it, and even
  // so must not create a missing one.
  for (const char* command : {"list", "check", "compact"}) {
    SCOPED_TRACE(command);
    const ToolResult result = Run({"--file", other, command});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("other.dat"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(other));
  }
  const ToolResult imported =
      Run({"--file=" + other, "import", "--csv"}, "name,balance\nNew One,7\n");
  EXPECT_EQ(imported.status, 0) << imported.err;
  // The two-column CSV carries no date or daily counts, so the new record is read back and only
  // its name and balance are compared.
  const std::vector<AccountRecord> records = AccountFile::OpenForReading(other).ReadAll();
  // Stops the test before records[0] is touched if nothing was imported.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].accountName, AccountKey("New One"));
  EXPECT_EQ(records[0].balance, 7);
}

// Each row runs one or more commands on a new copy of the fixture and gives the whole file
// expected afterwards, so a change to a neighbouring record or to the file's length fails too.
TEST_F(AccountsTool, ChangesAreWholeRecordsInPlace) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> commands;
    std::string input;  // for the last command
    std::vector<AccountRecord> after;
    // Bytes expected after the last whole record; each row here wants none.
    std::size_t tail;
  };
  // Setting a balance leaves the rest of the record alone: the date stays, and so do the day's
  // counts of -10 and 10.
  AccountRecord annZero = Account("Ann Lee", 0, -10);
  // What an all-zero record decodes to. Delete leaves this in the account's place, so the records
  // after it keep their numbers until compact closes the gap.
  const AccountRecord gone = DecodeAccountRecord(AccountRecordBytes{});
  // Import updates a known name where it stands and appends an unknown one: Zoe Quinn stays record
  // 1 while the new name becomes record 5. With five columns the date and daily counts are
  // replaced as well as the balance. The balance-only row has CR LF line ends, which must not end
  // up in the last column.
  const Case cases[] = {
      {"set", {{"set", "Ann Lee", "0"}}, "", {kFixture[0], annZero, kFixture[2], kFixture[3]}, 0},
      {"rename",
       {{"rename", "Zoe Quinn", "zq"}},
       "",
       {Account("zq", 15, 5), kFixture[1], kFixture[2], kFixture[3]},
       0},
      {"delete",
       {{"delete", "Smith, \"Bob\""}},
       "",
       {kFixture[0], kFixture[1], gone, kFixture[3]},
       0},
      {"delete then compact",
       {{"delete", "Zoe Quinn"}, {"compact"}},
       "",
       {kFixture[1], kFixture[2], kFixture[3]},
       0},
      {"import balances",
       {{"import", "--csv"}},
       "name,balance\r\nMia,30\r\n",
       {kFixture[0], kFixture[1], kFixture[2], Account("Mia", 30)},
       0},
      {"import whole records",
       {{"import", "--csv", "-"}},
       // UTF-8, as spreadsheets write it, stored in the PC's letters: é is 82 hex.
       "name,balance,lastDate,depositedToday,withdrawnToday\nZoe "
       "Quinn,1,06-16-2026,2,-2\n\"Jos\u00e9 Ruiz\",9,01-02-2027,0,0\n",
       {AccountRecord{AccountKey("Zoe Quinn"), 1, "06-16-2026", 2, -2}, kFixture[1], kFixture[2],
        kFixture[3], AccountRecord{AccountKey("Jos\x82 Ruiz"), 9, "01-02-2027", 0, 0}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case changed the file, so it is put back before each one.
    WriteBytes(dat(), FileOf(kFixture));
    for (std::size_t i = 0; i < c.commands.size(); ++i) {
      // Only the last command gets the input; earlier ones merely prepare the file.
      const ToolResult result = Run(c.commands[i], i + 1 == c.commands.size() ? c.input : "");
      ASSERT_EQ(result.status, 0) << result.err;
    }
    EXPECT_EQ(ReadBytes(dat()), FileOf(c.after, c.tail));
  }
}

// Copies by length rather than up to a zero byte, since encoded intents can hold zero bytes.
std::vector<std::byte> BytesOf(std::string_view text) {
  const auto* p = reinterpret_cast<const std::byte*>(text.data());
  return std::vector<std::byte>(p, p + text.size());
}

// The reverse of BytesOf, also by length, so zero bytes survive the trip.
std::string TextOf(const std::vector<std::byte>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A rename is a line in the journal beside the file, names quoted.
TEST_F(AccountsTool, ARenameIsJournalled) {
  const ToolResult result = Run({"rename", "Smith, \"Bob\"", "bob"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Smith, \"Bob\" -> bob (balance 120)\n");
  const std::vector<std::byte> bytes = ReadBytes(dir.File("tempora.log"));
  const std::string journal(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The first 19 characters are the time stamp: 10 for the date, a blank and 8 for the time. The
  // other 44 are the text compared below.
  ASSERT_EQ(journal.size(), 19u + 44u) << journal;
  // Quotes inside a name become question marks here, so the quotes around each name stay the only
  // ones in the line. The tool's own output above shows the name as it is.
  EXPECT_EQ(journal.substr(19), " rename \"Smith, ?Bob?\" to \"bob\" balance 120\n");
  // The clock decides the stamp's digits, so only its shape is checked: a dash after the month
  // and, past the date and a blank, a colon after the hours at index 13.
  EXPECT_EQ(journal[2], '-');
  EXPECT_EQ(journal[13], ':');
}

// A door killed in the middle of a deposit left its intent record: the
// tool's first change (or maintenance run) completes the account record
// before its own. The exchange record is the BBS's, which only a session's
// route knows: its part stays for the node's next session.
TEST_F(AccountsTool, AChangeAKilledDoorLeftIsCompletedFirst) {
  Intent pending;
  pending.sequence = 7;
  pending.node = 4;
  // Gives the record's encoded bytes as a string, the form in which an intent carries its before
  // and after images.
  const auto text = [](const AccountRecord& record) {
    const AccountRecordBytes bytes = EncodeAccountRecord(record);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  // The record number counts from 1, so 2 is kFixture[1]. The deposit of 10 takes the balance from
  // 120 to 130 and the deposited count from -10 to 0, which matches the journal line below.
  pending.account = AccountPiece{2, text(kFixture[1]), text(Account("Ann Lee", 130, 0))};
  // Both images are 42 bytes long: two bytes and then 40 zeros in the second, all zeros in the
  // first.
  pending.exchange =
      ExchangePiece{std::string(42, '\0'), std::string("\xf6\xff") + std::string(40, '\0')};
  pending.journalLine =
      "06-15-2026 10:22:33 node 4 deposit 10 balance 130 remaining 30 route exchange caller Ann "
      "Lee\n";
  const std::string exchange = dir.File("doors.tmp");
  const std::string journal = dir.File("tempora.log");
  // The file name ends in 4 to agree with pending.node.
  const std::string nodeFile = dir.File(std::string(kIntentDirectoryName) + "/node4");
  // A command with a change of its own and a maintenance run with nothing to remove must both
  // finish the deposit first.
  for (const std::vector<std::string>& command :
       std::vector<std::vector<std::string>>{{"set", "Mia", "3"}, {"compact"}}) {
    SCOPED_TRACE(command[0]);
    WriteBytes(dat(), FileOf(kFixture));
    // Without this the second round would find the first round's lines, and the check that the
    // deposit's line stands first would prove nothing.
    std::filesystem::remove(journal);
    std::filesystem::create_directories(dir.File(std::string(kIntentDirectoryName)));
    // The first round leaves the intent marked as done for the account, so an unfinished one is
    // planted again for the next command.
    WriteBytes(nodeFile, BytesOf(EncodeIntent(pending)));
    const ToolResult result = Run(command);
    ASSERT_EQ(result.status, 0) << result.err;
    // Ann Lee's deposit shows up in both rounds; Mia changes only when the command is set.
    const std::vector<AccountRecord> after = {
        kFixture[0], Account("Ann Lee", 130, 0), kFixture[2],
        command[0] == "set" ? Account("Mia", 3) : kFixture[3]};
    EXPECT_EQ(ReadBytes(dat()), FileOf(after));
    // The exchange file was never there, and the tool must not create it in trying to finish the
    // other half.
    EXPECT_FALSE(std::filesystem::exists(exchange));
    const std::string lines = TextOf(ReadBytes(journal));
    // Offset 0 means the killed door's line was written before anything the tool logged for
    // itself.
    EXPECT_EQ(lines.find(pending.journalLine), 0u) << lines;
    const DecodedIntent left = DecodeIntent(TextOf(ReadBytes(nodeFile)));
    // The next line reads through the optional, so a record that no longer decodes has to end the
    // test here, with its refusal text.
    ASSERT_TRUE(left.intent) << left.refusal;
    EXPECT_TRUE(left.intent->accountDone) << "the exchange record waits for a session";
  }
  // Where an older door kept its one intent, with the paths it named: moved
  // aside, nothing of it applied.
  WriteBytes(dat(), FileOf(kFixture));
  // The node's leftover intent is removed so that the old-style file is the only one this run
  // meets.
  std::filesystem::remove(nodeFile);
  // The byte after the four letters is 2, the version number that the refusal in the journal
  // repeats.
  WriteBytes(dir.File(std::string(kIntentFileName)), BytesOf(std::string("TINT\x02") + dat()));
  const ToolResult result = Run({"compact"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadBytes(dat()), FileOf(kFixture));
  EXPECT_EQ(TextOf(ReadBytes(dir.File(std::string(kIntentFileName)))), "");
  EXPECT_NE(TextOf(ReadBytes(journal)).find(" intent refused: record version 2"),
            std::string::npos);
}

TEST_F(AccountsTool, CheckReportsDamageAndCompactRepairsIt) {
  // Records 1 and 3 share a name, and 20 bytes too short to be a record follow the third.
  WriteBytes(dat(), FileOf({Account("Ann Lee", 1), Account("Bo", 2), Account("Ann Lee", 3)}, 20));
  ToolResult checked = Run({"check"});
  // Two problems, the tail and the duplicate name, are enough for status 1 although the check
  // itself ran to its end.
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.out,
            "damaged tail: 20 bytes after record 3 (the next new account is written over them; "
            "compact drops them)\n"
            "duplicate key \"Ann Lee\": records 1 3 (the door uses record 1)\n"
            "3 records, 0 deleted, 2 problems\n");
  // Commands keep working on a damaged file; the door's record is the first.
  EXPECT_NE(Run({"show", "Ann Lee"}).out.find("Balance:         1\n"), std::string::npos);

  ASSERT_EQ(Run({"delete", "Ann Lee"}).status, 0);
  ASSERT_EQ(Run({"compact"}).status, 0);
  // Delete and compact together must get rid of both Ann Lee records and the tail. If record 3
  // outlived them, the deleted account would come back with a balance of 3.
  EXPECT_EQ(ReadBytes(dat()), FileOf({Account("Bo", 2)}));
  checked = Run({"check"});
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out, "1 records, 0 deleted, 0 problems\n");
}

TEST_F(AccountsTool, ControlBytesInANameNeverReachTheTerminal) {
  // Escape followed by "[2J" clears the screen on an ANSI terminal, so printing this name raw
  // would let stored data act on the operator's display.
  const std::string name = "Eve\x1b[2J\r\n";
  WriteBytes(dat(), FileOf({Account(name, 4)}));
  const ToolResult listed = Run({"list"});
  EXPECT_EQ(listed.status, 0);
  // Each control byte turns into one question mark, here one for the escape and two for CR and LF,
  // while the printable "[2J" stays.
  EXPECT_NE(listed.out.find("Eve?[2J??"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find('\x1b'), std::string::npos);
  // The name is matched by its real bytes, though the reply shows only the masked form.
  const ToolResult set = Run({"set", name, "9"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "Eve?[2J??: balance 4 -> 9\n");
  // JSON keeps the name's exact value by escaping the control bytes instead of masking them.
  const ToolResult json = Run({"export", "--json"});
  EXPECT_NE(json.out.find("\"Eve\\u001b[2J\\u000d\\u000a\""), std::string::npos) << json.out;
}

// Names are CP437 bytes: the terminal and JSON get the letters they stand
// for, and the columns after a name stay where they are.
TEST_F(AccountsTool, Cp437LettersShowAsTheirUnicodeCharacters) {
  WriteBytes(dat(), FileOf({Account("\x8eke Str\x94m", 300), Account("Ann Lee", 5)}));
  const ToolResult listed = Run({"list"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  const std::string rest = "     300  06-15-2026         0         0\n";
  // The name has 9 letters, so 31 blanks fill its 40 columns. In UTF-8 it takes 11 bytes, and
  // padding by bytes would stop at 29 and shift the columns after it.
  EXPECT_NE(listed.out.find("\u00c4ke Str\u00f6m" + std::string(31, ' ') + rest), std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find("Ann Lee" + std::string(33, ' ') + "       5"), std::string::npos);
  const ToolResult json = Run({"export", "--json"});
  EXPECT_NE(json.out.find("{\"name\": \"\u00c4ke Str\u00f6m\", \"balance\": 300"),
            std::string::npos)
      << json.out;
  // The name is typed in UTF-8 but stored as 8E and 94 for its two special letters, so the tool
  // has to convert the argument before it searches.
  const ToolResult shown = Run({"show", "\u00c4ke Str\u00f6m"});
  EXPECT_NE(shown.out.find("Name:            \u00c4ke Str\u00f6m\n"), std::string::npos);
}

TEST_F(AccountsTool, CsvAndJsonSpeakUtf8AndRefuseNamesThePcHasNoLettersFor) {
  WriteBytes(dat(), FileOf({Account("\x8eke Str\x94m", 300)}));
  const ToolResult csv = Run({"export", "--csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_NE(csv.out.find("\n\u00c4ke Str\u00f6m,300,"), std::string::npos) << csv.out;
  struct Case {
    std::string input;
    std::string refusal;
  };
  // The first row has a valid line before the bad one, which must not be written either. In the
  // second, E9 would open a three-byte sequence but a blank follows. The third date has the right
  // shape, yet February has no 30th day.
  const Case cases[] = {
      {"name,balance\nAnn Lee,1\n\u0141ukasz,5\n",
       "CSV line 3: name \"\u0141ukasz\": \"\u0141\" has no letter in the PC's character set "
       "(CP437)"},
      {"name,balance\n\"Jos\xE9 Ruiz\",9\n", "CSV line 2: name \"Jos\xE9 Ruiz\" is not UTF-8 text"},
      {"name,balance,lastDate,depositedToday,withdrawnToday\nAnn,1,02-30-2026,0,0\n",
       "CSV line 2: lastDate \"02-30-2026\" is not mm-dd-yyyy, a day of the calendar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    const ToolResult result = Run({"import", "--csv"}, c.input);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(c.refusal), std::string::npos) << result.err;
    EXPECT_EQ(ReadBytes(dat()), FileOf({Account("\x8eke Str\x94m", 300)})) << "nothing written";
  }
  // A spreadsheet's byte-order mark before the header is taken in stride.
  const ToolResult bom =
      Run({"import", "--csv"}, "\xEF\xBB\xBFname,balance\n\u00c4ke Str\u00f6m,7\n");
  ASSERT_EQ(bom.status, 0) << bom.err;
  // The balance goes from 300 to 7 in a file of still one record, so the UTF-8 name was matched to
  // the stored one and not added as a new account.
  EXPECT_EQ(ReadBytes(dat()), FileOf({Account("\x8eke Str\x94m", 7)}));
}

TEST_F(AccountsTool, DatesRangesAndADirectoryAreRefusedByName) {
  WriteBytes(dat(), FileOf(kFixture));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string refusal;
  };
  // The dates have the right pattern but name no real day: there is no month 13, and 2025 is not a
  // leap year. The reversed range is made of two valid dates, so it is caught only by comparing
  // them.
  const Case cases[] = {
      {{"bulletin", "--date", "13-45-2026"},
       2,
       "--date \"13-45-2026\" is not mm-dd-yyyy, a day of the calendar"},
      {{"stats", "--to", "02-29-2025"},
       2,
       "--to \"02-29-2025\" is not mm-dd-yyyy, a day of the calendar"},
      {{"stats", "--from", "05-01-2026", "--to", "04-01-2026"},
       2,
       "stats: --from 05-01-2026 is after --to 04-01-2026"},
      {{"--file", dir.path().string(), "list"},
       2,
       dir.path().string() + " is a directory: --file names the account file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    const ToolResult result = Run(c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.refusal), std::string::npos) << result.err;
    // These are mistakes in the command line, not a lack of rights, so advice about which user to
    // run the tool as would mislead.
    EXPECT_EQ(result.err.find("run tempora-accounts as"), std::string::npos) << result.err;
  }
  // The range starts and ends on the same day, which is allowed, and no journal exists in this
  // directory, which is no error for stats.
  EXPECT_EQ(Run({"stats", "--from", "02-29-2024", "--to", "02-29-2024"}).status, 0)
      << "a leap day is a date";
}

TEST_F(AccountsTool, ExportThenImportRebuildsTheFile) {
  // The added records strain the CSV round trip: a leading blank and a comma, both 16-bit
  // extremes, CP437 bytes above 7F, and a name with a line break and quotes that must stay one
  // field.
  std::vector<AccountRecord> odd = kFixture;
  odd.push_back(AccountRecord{AccountKey(" lead,blank"), 32767, "12-31-1999", -32768, 32767});
  odd.push_back(AccountRecord{AccountKey("Ren\xE9\xFF"), -32768, "01-01-2000", 0, 0});
  odd.push_back(AccountRecord{AccountKey("two\r\nlines, \"quoted\""), 1, "01-01-2000", 0, 0});
  WriteBytes(dat(), FileOf(odd));
  const ToolResult exported = Run({"export", "--csv"});
  ASSERT_EQ(exported.status, 0) << exported.err;

  // Importing into a file that does not exist yet means nothing can be left over from the
  // original: all 7 records, 4 from the fixture and 3 odd ones, have to come out of the CSV text.
  const std::string copy = dir.File("copy.dat");
  const ToolResult imported = Run({"--file", copy, "import", "--csv"}, exported.out);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "updated 0, added 7\n");
  // Comparing bytes covers the record order and the dates and counts as well as names and
  // balances.
  EXPECT_EQ(ReadBytes(copy), FileOf(odd));
}

}  // namespace
}  // namespace tempora
