#pragma once
// The read-only screens of the menu: the balance (option "B", and the close
// of every accepted deposit or withdrawal), the limits (option "M", with the
// program's version and the multitasker in use) and the top ten (option "T").
namespace tempora {

class Bank;

// Reads the caller's record as stored now first: another node of the same
// caller may have changed it.
void ShowBalance(Bank& bank);
// The same for bank.account as it is, without reading it again: the close
// of a change, which has just written it under its lock.
void ShowWrittenBalance(Bank& bank);
void ShowLimits(Bank& bank);
// Option "T": the ten largest balances of the account file and the caller's
// own place among all, read at once under a shared lock of the file.
void ShowTopTen(Bank& bank);

}  // namespace tempora
