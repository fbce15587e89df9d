// The token unscrambler: any stored text unscrambles to some bytes without throwing, and
// scrambled bytes unscramble to themselves.

#include "FuzzTarget.h"
#include "core/base/CloudTokens.h"

NEPHORA_FUZZ_TARGET(token_unscramble, "fuzz/seeds/tokens") {
  using nephora::TokenScrambler;
  const auto s = TokenScrambler::Settings();
  for (std::uint16_t key : {s.StoreKey, s.TextKey}) {
    (void)TokenScrambler::Unscramble(Data, key);
    FUZZ_CHECK(TokenScrambler::Unscramble(TokenScrambler::Scramble(Data, key), key) == Data);
  }
}
