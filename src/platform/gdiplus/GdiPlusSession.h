#pragma once
// Sessions of the flat drawing interface, and the two facts of the run-time environment its
// users consult around them: whether the program runs as a library, and the system version.

#include <cstdint>

#include "platform/gdiplus/GdiPlusTypes.h"

namespace nephora::gdiplus {

enum DebugEventLevel : std::int32_t { DebugEventLevelFatal, DebugEventLevelWarning };

using DebugEventProc = void (*)(DebugEventLevel Level, const char* Message);
using NotificationHookProc = Status (*)(std::uintptr_t* Token);
using NotificationUnhookProc = void (*)(std::uintptr_t Token);

struct GdiplusStartupInput {
  /// Only version 1 is offered.
  std::uint32_t GdiplusVersion = 1;
  /// Kept; this stand-in has no debug events to report.
  DebugEventProc DebugEventCallback = nullptr;
  /// When set, the output receives the notification hook and unhook.
  bool SuppressBackgroundThread = false;
  bool SuppressExternalCodecs = false;
};

struct GdiplusStartupOutput {
  NotificationHookProc NotificationHook = nullptr;
  NotificationUnhookProc NotificationUnhook = nullptr;
};

/// Starts a session and gives its token. Sessions are counted: calls that create objects
/// answer GdiplusNotInitialized while none runs. Objects made in a session stay usable after
/// it ends. Thread-safe.
Status GdiplusStartup(std::uintptr_t* Token, const GdiplusStartupInput* Input,
                      GdiplusStartupOutput* Output) noexcept;
/// Ends the session of Token; an unknown token is ignored. Thread-safe.
void GdiplusShutdown(std::uintptr_t Token) noexcept;

/// How the program was built: a program (the default) or a library loaded by one.
enum TApplicationKind { akProgram, akLibrary };

void SetApplicationKind(TApplicationKind Kind) noexcept;
TApplicationKind ApplicationKind() noexcept;
/// Whether the application kind is akLibrary.
bool IsLibrary() noexcept;

struct TSystemVersion {
  std::uint32_t Major = 0;
  std::uint32_t Minor = 0;
};

/// The version of the system the interface stands in for: that of a current one (10.0), so
/// code that hooks notifications only on systems of version 5 and older never does here.
TSystemVersion SystemVersion() noexcept;

}  // namespace nephora::gdiplus
