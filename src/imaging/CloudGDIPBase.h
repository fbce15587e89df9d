#pragma once
// The ground of the drawing wrapper classes: the flat interface's enumerations and records
// under this module's names, the module's own enumerations, value and colour routines, the
// module's drawing session and the wrappers' base class.
//
// The wrappers use no locks: one thread at a time uses the module (its session, the cached
// generic font families) and each object.

#include <array>
#include <cstdint>
#include <string>

#include "platform/drawing/Colors.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/objects/Classes.h"

namespace nephora {

// The flat interface's enumerations and records. Their values read qualified by the type:
// Status::Ok, Unit_::UnitPixel.
using gdiplus::ARGB;
using gdiplus::BrushType;
using gdiplus::ColorAdjustType;
using gdiplus::ColorChannelFlags;
using gdiplus::ColorMap;
using gdiplus::ColorMatrix;
using gdiplus::ColorMatrixFlags;
using gdiplus::ColorPalette;
using gdiplus::CombineMode;
using gdiplus::CoordinateSpace;
using gdiplus::DashStyle;
using gdiplus::DebugEventLevel;
using gdiplus::EncoderParameters;
using gdiplus::EncoderValue;
using gdiplus::FillMode;
using gdiplus::FlushIntention;
using gdiplus::HatchStyle;
using gdiplus::HotkeyPrefix;
using gdiplus::LinearGradientMode;
using gdiplus::LineCap;
using gdiplus::MatrixOrder;
using gdiplus::PenType;
using gdiplus::PixelFormat;
using gdiplus::RotateFlipType;
using gdiplus::Status;
using gdiplus::StringAlignment;
using gdiplus::StringTrimming;
using gdiplus::TextRenderingHint;
using gdiplus::TGPPoint;
using gdiplus::TGPPointF;
using gdiplus::TGPRect;
using gdiplus::TGPRectF;
using gdiplus::WrapMode;
using Unit_ = gdiplus::Unit;

/// The six elements of a matrix: m11, m12, m21, m22, dx, dy.
using TMatrixArray = std::array<float, 6>;

/// The encoder GetCLSID selects.
enum TImageType { itPNG, itBMP, itJPEG, itTIFF, itGIF };
/// What TGPImage::GetFormat reports.
enum TGPImageFormat {
  ifUndefined,
  ifMemoryBMP,
  ifBMP,
  ifEMF,
  ifWMF,
  ifJPEG,
  ifPNG,
  ifGIF,
  ifTIFF,
  ifEXIF,
  ifIcon
};
/// Declared for users of the module; nothing here reads it.
enum TAntiAlias { aaNone, aaClearType, aaAntiAlias };

// ---- Values and colours ---------------------------------------------------------------------

TGPPoint MakePoint(std::int32_t X, std::int32_t Y) noexcept;
TGPPointF MakePoint(float X, float Y) noexcept;
TGPPointF MakePoint(double X, double Y) noexcept;
TGPPointF MakePointF(float X, float Y) noexcept;
TGPRectF MakeRect(float X, float Y, float Width, float Height) noexcept;
ARGB MakeColor(std::uint8_t A, std::uint8_t R, std::uint8_t G, std::uint8_t B) noexcept;
/// Opaque.
ARGB MakeColor(std::uint8_t R, std::uint8_t G, std::uint8_t B) noexcept;
/// A platform colour (system colours resolved first) with alpha A.
ARGB MakeColor(std::uint8_t A, TColor Color) noexcept;
std::uint8_t GetAlpha(ARGB Color) noexcept;
std::uint8_t GetRed(ARGB Color) noexcept;
std::uint8_t GetGreen(ARGB Color) noexcept;
std::uint8_t GetBlue(ARGB Color) noexcept;

// ---- The module's session -------------------------------------------------------------------

/// A drawing session kept by a module. Start-up acts on its first entry only (later ones are
/// counted); shut-down ends the session when the last user leaves, unless the program runs as
/// a library (gdiplus::IsLibrary), when it leaves the session running. An object made while
/// the module holds no session starts one (EnsureRunning). On systems of version 5 and older
/// the notification hook is called after start-up and the unhook before shut-down.
class TGdiplusSession {
 public:
  TGdiplusSession() = default;
  TGdiplusSession(const TGdiplusSession&) = delete;
  TGdiplusSession& operator=(const TGdiplusSession&) = delete;

  void Startup() noexcept;
  void Shutdown() noexcept;
  /// Starts a session unless one is held.
  void EnsureRunning() noexcept;
  /// The session's token; 0 while none is held.
  std::uintptr_t Token() const noexcept { return FToken; }
  /// Entries into start-up not yet left.
  int Users() const noexcept { return FUsers; }

 private:
  void Start() noexcept;

  int FUsers = 0;
  std::uintptr_t FToken = 0;
  gdiplus::GdiplusStartupInput FInput;
  gdiplus::GdiplusStartupOutput FOutput;
  std::uintptr_t FHookToken = 0;
  gdiplus::NotificationUnhookProc FUnhook = nullptr;
};

/// This module's session.
TGdiplusSession& GdiplusSession() noexcept;
/// The module's start-up and shut-down, which the design-time package enters too.
void InitializeCloudGDIP() noexcept;
void FinalizeCloudGDIP() noexcept;

// ---- The wrappers' base ---------------------------------------------------------------------

/// Base of the wrapper classes. Each wrapper owns one native handle (nil when its creation
/// failed or it was made empty) and keeps the most recent failure of the calls made through
/// it. Making a wrapper starts the module's session when it holds none. Failures never raise:
/// every call answers its Status.
class TGdiplusBase : public TObject {
 public:
  TGdiplusBase(const TGdiplusBase&) = delete;
  TGdiplusBase& operator=(const TGdiplusBase&) = delete;

  std::string ClassName() const override { return "TGdiplusBase"; }

  /// The last status, unchanged.
  Status LastStatus() const noexcept { return FLastStatus; }

 protected:
  explicit TGdiplusBase(Status Initial = gdiplus::Ok) noexcept;
  /// Keeps S as the last status when it is a failure; gives S.
  Status SetStatus(Status S) noexcept;
  /// What the getter Call reads through Handle; Default when it reads nothing (its failure
  /// kept).
  template <class T, class H, class N>
  T ReadValue(Status (*Call)(H, T*) noexcept, N Handle, T Default) noexcept {
    T value = Default;
    SetStatus(Call(Handle, &value));
    return value;
  }

  Status FLastStatus;
};

}  // namespace nephora
