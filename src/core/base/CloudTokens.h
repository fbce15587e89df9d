#pragma once
// The token scrambler: the reversible scrambling of the tokens a component stores
// (SaveTokens, LoadTokens) and hands out as one text (TokensAsString). It hides tokens from a
// casual look at the store; it is no protection, which is why the stores are private to the
// user (mode 0600).

#include <cstdint>
#include <string>
#include <string_view>

namespace nephora {

/// Scrambles bytes with a rolling 16-bit key into characters of the standard base64 alphabet
/// (no padding: 1, 2 and 3 bytes give 2, 3 and 4 characters), and back. The multiplier, the
/// addend and the two start keys are process-wide settings; data scrambled under one set of
/// settings reads back only under the same set.
class TokenScrambler {
 public:
  struct TSettings {
    std::uint16_t Multiplier = 0x9EF5;
    std::uint16_t Addend = 0x3619;
    /// Start key of the values kept in a token store.
    std::uint16_t StoreKey = 0x5A3C;
    /// Start key of TokensAsString.
    std::uint16_t TextKey = 0x3E91;
    bool operator==(const TSettings&) const = default;
  };

  /// The settings in force (thread-safe).
  static TSettings Settings();
  /// Replaces the settings for the whole process; set them once at start-up.
  static void SetSettings(const TSettings& Value);

  /// The scrambled form of Bytes, from StartKey, with the current multiplier and addend.
  static std::string Scramble(std::string_view Bytes, std::uint16_t StartKey);
  /// The bytes of a scrambled text. Characters outside the alphabet count as 0 and a single
  /// leftover character is dropped, so any text unscrambles to some bytes; never throws.
  static std::string Unscramble(std::string_view Text, std::uint16_t StartKey);
};

}  // namespace nephora
