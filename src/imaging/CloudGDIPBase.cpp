// Value and colour routines, the module's session and the wrappers' base.

#include "imaging/CloudGDIPBase.h"

namespace nephora {

// Builds an integer point from its two coordinates as given.
TGPPoint MakePoint(std::int32_t X, std::int32_t Y) noexcept {
  return {X, Y};
}

TGPPointF MakePoint(float X, float Y) noexcept {
  return {X, Y};
}

// Each coordinate is narrowed to float, so a double such as 0.1 becomes the nearest float value.
TGPPointF MakePoint(double X, double Y) noexcept {
  return {static_cast<float>(X), static_cast<float>(Y)};
}

TGPPointF MakePointF(float X, float Y) noexcept {
  return {X, Y};
}

TGPRectF MakeRect(float X, float Y, float Width, float Height) noexcept {
  return {X, Y, Width, Height};
}

ARGB MakeColor(std::uint8_t A, std::uint8_t R, std::uint8_t G, std::uint8_t B) noexcept {
  return gdiplus::MakeARGB(A, R, G, B);
}

ARGB MakeColor(std::uint8_t R, std::uint8_t G, std::uint8_t B) noexcept {
  return gdiplus::MakeARGB(255, R, G, B);
}

ARGB MakeColor(std::uint8_t A, TColor Color) noexcept {
  // System colours are resolved to plain RGB first, so the channel reads below see real red, green
  // and blue values.
  const TColor rgb = ColorToRGB(Color);
  return gdiplus::MakeARGB(A, static_cast<std::uint8_t>(GetRValue(rgb)),
                           static_cast<std::uint8_t>(GetGValue(rgb)),
                           static_cast<std::uint8_t>(GetBValue(rgb)));
}

// ARGB packs alpha in bits 24 to 31, red in 16 to 23, green in 8 to 15 and blue in 0 to 7. Each
// getter shifts its channel down and the cast keeps the low 8 bits: for 0x80FF4020 this gives
// alpha 0x80.
std::uint8_t GetAlpha(ARGB Color) noexcept {
  return static_cast<std::uint8_t>(Color >> 24);
}

std::uint8_t GetRed(ARGB Color) noexcept {
  // For 0x80FF4020, shifting by 16 gives 0x80FF, and the cast keeps 0xFF.
  return static_cast<std::uint8_t>(Color >> 16);
}

std::uint8_t GetGreen(ARGB Color) noexcept {
  return static_cast<std::uint8_t>(Color >> 8);
}

std::uint8_t GetBlue(ARGB Color) noexcept {
  return static_cast<std::uint8_t>(Color);
}

// ---- Session --------------------------------------------------------------------------------

namespace {

// The notification hook is for systems of version 5 and older.
bool HooksNotifications() noexcept {
  return gdiplus::SystemVersion().Major <= 5;
}

}  // namespace

// Input, output and unhook are reset on every attempt. A failed start-up leaves FToken at 0, so a
// later EnsureRunning tries again.
void TGdiplusSession::Start() noexcept {
  FInput = gdiplus::GdiplusStartupInput();
  FInput.GdiplusVersion = 1;
  FInput.DebugEventCallback = nullptr;
  FInput.SuppressBackgroundThread = true;
  FInput.SuppressExternalCodecs = false;
  FOutput = gdiplus::GdiplusStartupOutput();
  FUnhook = nullptr;
  std::uintptr_t token = 0;
  if (gdiplus::GdiplusStartup(&token, &FInput, &FOutput) != gdiplus::Ok) return;
  FToken = token;
  // The unhook is stored only when the hook succeeded, so Shutdown never unhooks a hook that was
  // not set.
  if (HooksNotifications() && FOutput.NotificationHook &&
      FOutput.NotificationHook(&FHookToken) == gdiplus::Ok)
    FUnhook = FOutput.NotificationUnhook;
}

void TGdiplusSession::Startup() noexcept {
  // Only the first entry acts; a session an object has started already is kept.
  if (FUsers++ == 0 && FToken == 0) Start();
}

void TGdiplusSession::Shutdown() noexcept {
  // Guards in order: never counts below zero; returns while users remain; a library keeps its
  // session even though the count drops; and returns when nothing is held. With two Startups, the
  // first Shutdown leaves 1 and returns, and the second proceeds.
  if (FUsers == 0 || --FUsers > 0 || gdiplus::IsLibrary() || FToken == 0) return;
  if (FUnhook) FUnhook(FHookToken);
  FUnhook = nullptr;
  // The unhook runs before shut-down, while the session is still alive.
  gdiplus::GdiplusShutdown(FToken);
  FToken = 0;
}

void TGdiplusSession::EnsureRunning() noexcept {
  // FUsers is not touched, so a session started here is never ended by Shutdown unless Startup was
  // entered too.
  if (FToken == 0) Start();
}

TGdiplusSession& GdiplusSession() noexcept {
  // A function-local static, built on first use.
  static TGdiplusSession session;
  return session;
}

void InitializeCloudGDIP() noexcept {
  GdiplusSession().Startup();
}

void FinalizeCloudGDIP() noexcept {
  GdiplusSession().Shutdown();
}

// ---- Base -----------------------------------------------------------------------------------

TGdiplusBase::TGdiplusBase(Status Initial) noexcept : FLastStatus(Initial) {
  GdiplusSession().EnsureRunning();
}

Status TGdiplusBase::SetStatus(Status S) noexcept {
  // Only failures are kept, so a later Ok never clears them: a failed call followed by a good one
  // still answers the failure from LastStatus.
  if (S != gdiplus::Ok) FLastStatus = S;
  return S;
}

}  // namespace nephora
