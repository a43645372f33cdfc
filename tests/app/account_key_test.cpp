/*
 * Checks which drop-file field names the caller's account: /KEY on the command line selects the
 * name or the alias, and AccountNameOf then applies that choice to a session record.
 */
#include "app/account_key.h"

#include <gtest/gtest.h>

namespace tempora {
namespace {

// Without the option the field is Name and the error is empty. An unknown or empty value also
// yields Name, but with an error that quotes the option as typed.
TEST(AccountKey, TheCommandLineChoosesNameOrAliasInAnyCase) {
  struct Case {
    const char* line;
    AccountKeyField field;
    const char* error;
  };
  const Case cases[] = {
      {"node1.cfg", AccountKeyField::Name, ""},
      {"node1.cfg /KEY=NAME", AccountKeyField::Name, ""},
      {"node1.cfg /key=alias /TIME=NONE", AccountKeyField::Alias, ""},
      {"node1.cfg /Key=Alias", AccountKeyField::Alias, ""},
      {"node1.cfg /KEY=HANDLE", AccountKeyField::Name,
       "/KEY=HANDLE: not a drop-file field for the account (NAME or ALIAS)"},
      {"node1.cfg /KEY=", AccountKeyField::Name,
       "/KEY=: not a drop-file field for the account (NAME or ALIAS)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ParsedAccountKey parsed = ParseAccountKey(c.line);
    EXPECT_EQ(parsed.field, c.field);
    EXPECT_EQ(parsed.error, c.error);
  }
}

TEST(AccountKey, TheAliasNamesTheAccountWhenTheDropFileGivesOne) {
  SessionRecord record;
  record.userName = "Test Caller";
  record.alias = "second";
  EXPECT_EQ(AccountNameOf(record, AccountKeyField::Name), "Test Caller");
  EXPECT_EQ(AccountNameOf(record, AccountKeyField::Alias), "second");
  // An alias of nothing but blanks counts as none, so the account falls back to the user name.
  record.alias = "  ";
  EXPECT_EQ(AccountNameOf(record, AccountKeyField::Alias), "Test Caller") << "no alias: the name";
}

}  // namespace
}  // namespace tempora
