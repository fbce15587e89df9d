// Sessions: a set of live tokens under a lock. Nothing else is process-wide.

#include "platform/gdiplus/GdiPlusSession.h"

#include <mutex>
#include <set>

#include "platform/gdiplus/GdiPlus_p.h"

namespace nephora::gdiplus {

namespace {

// Lock guards every field. Live holds the tokens of sessions not yet shut down, and Next starts at
// 1, so 0 is never issued as a token.
struct TSessions {
  std::mutex Lock;
  std::set<std::uintptr_t> Live;
  std::uintptr_t Next = 1;
  TApplicationKind Kind = akProgram;
};

TSessions& Sessions() {
  static TSessions sessions;
  return sessions;
}

// The notification hook handed out with SuppressBackgroundThread: there is no background
// work to hook into, so it only gives a token.
Status SessionNotificationHook(std::uintptr_t* Token) {
  if (!Token) return InvalidParameter;
  *Token = 1;
  return Ok;
}

// The hook only wrote a token, so there is nothing to undo.
void SessionNotificationUnhook(std::uintptr_t) {}

}  // namespace

Status GdiplusStartup(std::uintptr_t* Token, const GdiplusStartupInput* Input,
                      GdiplusStartupOutput* Output) noexcept {
  if (!Token || !Input) return InvalidParameter;
  if (Input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
  if (Input->SuppressBackgroundThread && !Output) return InvalidParameter;
  return Guarded([&] {
    TSessions& s = Sessions();
    std::lock_guard lock(s.Lock);
    // The token is taken and stored under the lock, so concurrent startups always get distinct
    // tokens.
    const std::uintptr_t token = s.Next++;
    s.Live.insert(token);
    *Token = token;
    if (Output) {
      *Output = GdiplusStartupOutput();
      if (Input->SuppressBackgroundThread) {
        Output->NotificationHook = SessionNotificationHook;
        Output->NotificationUnhook = SessionNotificationUnhook;
      }
    }
    return Ok;
  });
}

void GdiplusShutdown(std::uintptr_t Token) noexcept {
  TSessions& s = Sessions();
  std::lock_guard lock(s.Lock);
  // Erasing an unknown or already-ended token changes nothing.
  s.Live.erase(Token);
}

bool SessionRunning() noexcept {
  TSessions& s = Sessions();
  std::lock_guard lock(s.Lock);
  // With several live sessions, ending one still leaves this true.
  return !s.Live.empty();
}

void SetApplicationKind(TApplicationKind Kind) noexcept {
  TSessions& s = Sessions();
  std::lock_guard lock(s.Lock);
  s.Kind = Kind;
}

TApplicationKind ApplicationKind() noexcept {
  TSessions& s = Sessions();
  std::lock_guard lock(s.Lock);
  return s.Kind;
}

bool IsLibrary() noexcept {
  return ApplicationKind() == akLibrary;
}

TSystemVersion SystemVersion() noexcept {
  return {10, 0};
}

}  // namespace nephora::gdiplus
