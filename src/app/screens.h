#pragma once
// The two read-only screens of the menu: the balance (option "B", and the
// close of every accepted deposit or withdrawal) and the limits (option "M",
// with the program's version and the multitasker in use).
namespace tempora {

class Bank;

void ShowBalance(Bank& bank);
void ShowLimits(Bank& bank);

}  // namespace tempora
