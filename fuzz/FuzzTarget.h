#pragma once
// One fuzz target per parser of outside input. A target file declares its entry with
// NEPHORA_FUZZ_TARGET(name, "seed folder", ...): under libFuzzer (NEPHORA_LIBFUZZER) that is
// the LLVMFuzzerTestOneInput of the target's own program; otherwise it registers the entry
// with the replay program (Replay.cpp), which runs every target over its seed folders
// (relative to tests/data, or to fuzz/ when they start with "fuzz/") and over the
// reproducers kept in fuzz/regressions/<name>/.
//
// A target aborts through FUZZ_CHECK when the code under test breaks a promise (a value lost
// on a round trip, an exception a routine says it never raises); crashes and undefined
// behaviour are left to the sanitizers.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace nephora::fuzz {

using TEntry = void (*)(std::string_view Data);

struct TTarget {
  const char* Name;
  TEntry Entry;
  std::vector<const char*> Seeds;
};

/// The targets linked into this program, in registration order.
std::vector<TTarget>& Targets();

struct TRegistration {
  TRegistration(const char* Name, TEntry Entry, std::initializer_list<const char*> Seeds) {
    Targets().push_back({Name, Entry, Seeds});
  }
};

[[noreturn]] inline void CheckFailed(const char* Expr, const char* File, int Line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", File, Line, Expr);
  std::abort();
}

}  // namespace nephora::fuzz

#define FUZZ_CHECK(Expr) \
  ((Expr) ? void(0) : ::nephora::fuzz::CheckFailed(#Expr, __FILE__, __LINE__))

#ifdef NEPHORA_LIBFUZZER
#define NEPHORA_FUZZ_TARGET(Name, ...)                                                \
  static void FuzzEntry_##Name(std::string_view Data);                                \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) { \
    FuzzEntry_##Name(std::string_view(reinterpret_cast<const char*>(Data), Size));    \
    return 0;                                                                         \
  }                                                                                   \
  static void FuzzEntry_##Name(std::string_view Data)
#else
#define NEPHORA_FUZZ_TARGET(Name, ...)                                                         \
  static void FuzzEntry_##Name(std::string_view Data);                                         \
  static const ::nephora::fuzz::TRegistration FuzzRegistration_##Name(#Name, FuzzEntry_##Name, \
                                                                      {__VA_ARGS__});          \
  static void FuzzEntry_##Name(std::string_view Data)
#endif
