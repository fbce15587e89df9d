/*
 * Passes debug texts to one process-wide listener held in a function-local static; a single mutex
 * serializes each output call with listener swaps, so the listener itself runs while that lock is
 * held.
 */
#include "platform/system/DebugOutput.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace nephora {
namespace {

std::mutex& DebugLock() {
  static std::mutex lock;
  return lock;
}

TDebugListener& DebugListener() {
  static TDebugListener listener;
  return listener;
}

}  // namespace

void OutputDebugString(std::string_view AText) {
  std::lock_guard lock(DebugLock());
  if (DebugListener()) DebugListener()(AText);
}

TDebugListener SetDebugListener(TDebugListener AListener) {
  std::lock_guard lock(DebugLock());
  // Returns the replaced listener so a caller can put it back later.
  return std::exchange(DebugListener(), std::move(AListener));
}

TDebugListener StdErrDebugListener() {
  return [](std::string_view AText) {
    std::fwrite(AText.data(), 1, AText.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
  };
}

}  // namespace nephora
