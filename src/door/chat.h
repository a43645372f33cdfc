#pragma once
// The sysop's chat (F10): both sides type into the same lines until the
// sysop's ESC; the chat's minutes are given back to the caller.
#include <string>
#include <string_view>

namespace tempora {

class Door;

// Runs the chat inside the key handling of the interrupted prompt, which
// gets its screen, cursor and typed text back afterwards.
void SysopChat(Door& door);

// Minutes a chat lasted by the clock's minute of day at its start and end.
// A chat across midnight counts its real minutes.
int ChatMinutes(int startMinuteOfDay, int endMinuteOfDay);

}  // namespace tempora
