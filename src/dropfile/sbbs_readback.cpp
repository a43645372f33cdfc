/*
 * Chooses how time goes back to the BBS for each drop-file kind and converts MODUSER.DAT between
 * bytes and lines. A file's lines can be decoded, the ninth read as minutes, added to further
 * minutes and encoded again. Values beyond 64 bits stop at the end of the range. Nothing here
 * opens a file or keeps state.
 */
#include "dropfile/sbbs_readback.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>

#include "dropfile/door_sys.h"
#include "dropfile/number_text.h"
#include "dropfile/text_lines.h"

namespace tempora {
namespace {

struct KindCarrier {
  DropFileKind kind;
  SbbsTimeCarrier carrier;
};

// Kinds not listed carry nothing.
constexpr std::array<KindCarrier, 5> kCarriers = {{
    {DropFileKind::DoorSys, SbbsTimeCarrier::DoorSysCredits},
    {DropFileKind::CallinfoBbs, SbbsTimeCarrier::ModUserDat},
    {DropFileKind::SfdoorsDat, SbbsTimeCarrier::ModUserDat},
    {DropFileKind::TribbsSys, SbbsTimeCarrier::ModUserDat},
    {DropFileKind::Door32Sys, SbbsTimeCarrier::ModUserDat},
}};

}  // namespace

// A kind without a row in kCarriers, such as DorinfoDef, gives None, so a new kind carries no time
// until it is listed.
SbbsTimeCarrier SbbsTimeCarrierFor(DropFileKind kind) {
  for (const KindCarrier& entry : kCarriers) {
    if (entry.kind == kind) return entry.carrier;
  }
  return SbbsTimeCarrier::None;
}

long long ModUserDatMinutes(std::string_view text) {
  std::string_view digits = text;
  while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t'))
    digits.remove_prefix(1);
  while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t'))
    digits.remove_suffix(1);
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
    unsigned long long magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // For a negative number the limit is 2^63, the magnitude of LLONG_MIN; returning that directly
    // avoids negating a value long long cannot hold.
    const unsigned long long limit =
        negative ? static_cast<unsigned long long>(LLONG_MAX) + 1 : LLONG_MAX;
    // On overflow from_chars leaves magnitude at 0, so the error needs its own test.
    if (error == std::errc::result_out_of_range || magnitude >= limit)
      return negative ? LLONG_MIN : LLONG_MAX;
    return negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  }
  // "1.5E3", "&H10" and the like: the number reader's value, held in range
  // before it becomes a whole number (a double beyond it has no such value).
  const double value = ParseNumber(text);
  if (std::isnan(value)) return 0;
  // 2^63 is exact as a double, LLONG_MAX is not. Below it the cast drops the fraction: 2.7 gives
  // 2.
  if (value >= 0x1p63) return LLONG_MAX;
  if (value <= -0x1p63) return LLONG_MIN;
  return static_cast<long long>(value);
}

long long AddMinutesSaturating(long long a, long long b) {
  long long sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // Only two numbers of the same sign can overflow, so the sign of b tells which end was passed.
  return b < 0 ? LLONG_MIN : LLONG_MAX;
}

std::vector<std::string> DecodeModUserDat(std::string_view bytes) {
  std::vector<std::string> lines = SplitLines(bytes, kModUserDatLines, false);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string EncodeModUserDat(std::vector<std::string> lines, long long minutes,
                             std::string_view lineEnd) {
  if (lines.size() < kModUserDatMinutesLine) lines.resize(kModUserDatMinutesLine);
  lines[kModUserDatMinutesLine - 1] = std::to_string(minutes);
  return JoinLines(lines, lineEnd);
}

}  // namespace tempora
