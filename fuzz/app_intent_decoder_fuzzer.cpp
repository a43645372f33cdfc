// The intent record's decoder on arbitrary bytes: it never reads past what
// it is given, never keeps a text above its cap, and what it accepts is
// exactly what the encoder writes for the record it found, followed by the
// states appended to it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/intent_codec.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tempora;
  const std::string_view bytes = fuzz::TextOf(data, size);
  const DecodedIntent decoded = DecodeIntent(bytes);
  if (!decoded.intent) {
    if (decoded.refusal.empty()) std::abort();
    return 0;
  }
  const Intent& intent = *decoded.intent;
  if (intent.account &&
      (intent.account->before.size() != kIntentAccountBytes ||
       intent.account->after.size() != kIntentAccountBytes || intent.account->recordNumber == 0)) {
    std::abort();
  }
  if (intent.exchange && (intent.exchange->before.size() != kIntentExchangeBytes ||
                          intent.exchange->after.size() != kIntentExchangeBytes)) {
    std::abort();
  }
  for (const std::string* text : {&intent.journalLine, &intent.exec.caller, &intent.exec.dropFile,
                                  &intent.exec.session, &intent.renamingFrom}) {
    if (text->size() > kMaxIntentText) std::abort();
  }
  // The record proper is the encoder's own bytes: nothing in it is ignored.
  const std::string record = EncodeIntent(intent);
  if (bytes.substr(0, record.size()) != record) std::abort();
  // And decodes to the same record, without the states.
  Intent bare = intent;
  bare.state = IntentState::Begun;
  bare.renamingFrom.clear();
  bare.accountDone = false;
  bare.journalFailed = false;
  const DecodedIntent again = DecodeIntent(record);
  if (!again.intent || !(*again.intent == bare)) std::abort();
  return 0;
}
