#include "imaging/CloudImage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

#include "core/convert/CloudEncoders.h"
#include "imaging/CloudGDIPGraphics.h"
#include "imaging/CloudGDIPImage.h"
#include "imaging/CloudPictureBytes_p.h"
#include "platform/net/Http.h"
#include "platform/objects/Streams.h"
#include "platform/objects/SysUtils.h"
#include "platform/system/Files.h"

namespace nephora {

namespace internal {

/// What a picture shares with its downloads. Picture is read and cleared on the main thread
/// only; Gone tells a download thread that the picture was destroyed (it also cancels the
/// transfer). The address of this object tags the download's main-thread steps.
struct TPictureLife {
  explicit TPictureLife(TCloudPicture* APicture) : Picture(APicture) {}
  TCloudPicture* Picture;
  std::atomic<bool> Gone{false};
};

}  // namespace internal

namespace {

const char* const kImageAccept =
    "text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,image/apng,*/"
    "*;q=0.8,application/signed-exchange;v=b3;q=0.9";
const char* const kImageUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/103.0.0.0 Safari/537.36";
constexpr std::size_t kDownloadBlock = 4096;

// Hands each step of a download to the picture: on the main thread (through Synchronize) for
// a download thread, directly for a download on the caller's thread. A step finds the picture
// through the shared life record, so a step of a destroyed picture does nothing.
class TDownloadSteps {
 public:
  TDownloadSteps(std::shared_ptr<internal::TPictureLife> ALife, bool AOnThread)
      : FLife(std::move(ALife)), FOnThread(AOnThread) {}

  /// Runs Step with the picture; false when the picture is gone (the download must end
  /// without touching anything of it).
  template <class F>
  bool Run(F&& Step) {
    if (FLife->Gone.load()) return false;
    // Synchronize returns only once the step has run or been dropped, so the step may
    // refer to this frame.
    auto body = [this, &Step] {
      if (TCloudPicture* picture = FLife->Picture) Step(*picture);
    };
    if (FOnThread)
      TThread::Synchronize(FLife.get(), body);
    else
      body();
    return !FLife->Gone.load();
  }

  const std::atomic<bool>& Gone() const noexcept { return FLife->Gone; }

 private:
  std::shared_ptr<internal::TPictureLife> FLife;
  bool FOnThread;
};

bool IsWebAddress(const std::string& Url) {
  return StartsText("http://", Url) || StartsText("https://", Url);
}

// The download of Url, the same on a download thread and on the caller's thread.
void RunDownload(TDownloadSteps& Steps, const std::string& Url, bool CheckContentLength) {
  const auto fail = [&Steps](const std::string& Text) {
    Steps.Run([&Text](TCloudPicture& p) { p.OnDownLoadError(&p, Text); });
  };
  // Only web addresses: a picture must not read local files or other schemes.
  if (!IsWebAddress(Url)) return fail("Cannot open http connection");
  // The transfer is abandoned (within about 100 ms) when the picture is destroyed.
  const THttpCallLimit limit(std::chrono::steady_clock::time_point::max(), &Steps.Gone());
  const THttpSession session("WebImage");
  std::uint32_t error = 0;
  const std::string headers =
      std::string("accept: ") + kImageAccept + "\r\nUser-Agent: " + kImageUserAgent + "\r\n";
  std::unique_ptr<THttpRequest> request = THttpRequest::OpenUrl(
      session, Url, headers, hfReload | hfNoCacheWrite | hfPragmaNoCache, error);
  if (!request) return fail("Cannot open http connection");
  if (request->StatusCode() != 200) return fail("Cannot open URL " + Url);
  bool typed = false;
  const std::string type = request->HeaderValue("Content-Type", &typed);
  if (typed && UpperCase(type).find("IMAGE") == std::string::npos)
    return fail("Resource is not of image type : " + Url);
  std::int64_t length = 0;
  if (!TryStrToInt64(request->HeaderValue("Content-Length"), length) || length < 0) length = 0;
  const auto total = static_cast<std::uint32_t>(length);
  if (total == 0 && CheckContentLength) return fail("Image size is 0");

  const auto progress = [&Steps, total](std::uint32_t Size) {
    return Steps.Run([Size, total](TCloudPicture& p) { p.OnDownLoadProgress(&p, Size, total); });
  };
  if (!progress(0)) return;
  std::string received;
  char block[kDownloadBlock];
  for (;;) {
    std::size_t count = 0;
    // A transfer cut by a time-out or a closed connection is a failure, not a shorter image.
    if (request->Read(block, sizeof block, count) != 0) {
      if (Steps.Gone().load()) return;
      return fail("Cannot open URL " + Url);
    }
    received.append(block, count);
    if (!progress(static_cast<std::uint32_t>(received.size()))) return;
    bool cancel = false;
    if (!Steps.Run([&cancel](TCloudPicture& p) { p.OnDownLoadCancel(&p, cancel); })) return;
    if (cancel) return;
    if (count == 0) break;
  }
  request.reset();
  if (!Steps.Run([&received](TCloudPicture& p) {
        TStringStream bytes(received);
        p.LoadFromStream(bytes);
      }))
    return;
  Steps.Run([](TCloudPicture& p) { p.OnDownLoadComplete(&p); });
}

}  // namespace

// ---- TCloudPicture ----------------------------------------------------------------------

TCloudPicture::TCloudPicture() : FLife(std::make_shared<internal::TPictureLife>(this)) {}

TCloudPicture::~TCloudPicture() {
  // A running download ends without touching this picture: its waiting step is dropped
  // (which releases the thread), later steps find no picture, the transfer is abandoned.
  FLife->Picture = nullptr;
  FLife->Gone.store(true);
  TThread::RemoveQueuedEvents(FLife.get());
}

void TCloudPicture::DoChange() {
  Changed();
}

void TCloudPicture::Measure() {
  FWidth = 0;
  FHeight = 0;
  if (Bytes().empty()) return;
  const std::unique_ptr<TMemoryStream> stream = internal::PictureBytesStream(Bytes());
  TGPImage image(*stream);
  FWidth = static_cast<int>(image.GetWidth());
  FHeight = static_cast<int>(image.GetHeight());
}

void TCloudPicture::TakeBytes(std::string Value, bool Quiet) {
  // The graphic's SetBytes signals a change of its own; this picture signals only once it
  // has measured the new bytes.
  internal::SetPictureBytesSilently(*this, Value);
  Measure();
  FIsEmpty = false;
  if (!Quiet) DoChange();
}

void TCloudPicture::Assign(const TPersistent* Source) {
  if (Source == this) return;
  const TGraphic* graphic = nullptr;
  if (Source == nullptr) {
    // cleared below
  } else if (const auto* holder = dynamic_cast<const TPicture*>(Source)) {
    graphic = holder->Graphic();
  } else if (const auto* other = dynamic_cast<const TGraphic*>(Source)) {
    graphic = other;
  } else {
    FIsEmpty = true;
    return;
  }
  if (graphic == nullptr) {
    internal::SetPictureBytesSilently(*this, {});
    FWidth = 0;
    FHeight = 0;
    FIsEmpty = true;
    DoChange();
    return;
  }
  if (const auto* picture = dynamic_cast<const TCloudPicture*>(graphic)) {
    TakeBytes(picture->Bytes(), false);
    return;
  }
  TMemoryStream saved;
  graphic->SaveToStream(saved);
  TakeBytes(std::string(saved.Memory(), static_cast<std::size_t>(saved.Size())), false);
}

void TCloudPicture::LoadFromStream(TStream& Stream) {
  Stream.SetPosition(0);
  TakeBytes(ReadAll(Stream), FReadingData);
}

void TCloudPicture::LoadFromFile(const std::string& FileName) {
  std::string bytes;
  try {
    bytes = ReadFileBytes(FileName);
  } catch (const Exception&) {
    FIsEmpty = true;
    return;
  }
  TakeBytes(std::move(bytes), false);
}

bool TCloudPicture::IsGIF() const {
  return Bytes().size() >= 5 && Bytes().compare(0, 4, "GIF8") == 0;
}

void TCloudPicture::Draw(TCanvas& Canvas, const TRect& R) const {
  if (FIsEmpty || Bytes().empty()) return;
  const std::unique_ptr<TMemoryStream> stream = internal::PictureBytesStream(Bytes());
  TGPImage image(*stream);
  if (image.GetFormat() == ifBMP) {
    // A bitmap is drawn by the canvas, so that its transparent colour is left out.
    TBitmap bitmap;
    stream->SetPosition(0);
    bitmap.LoadFromStream(*stream);
    bitmap.TransparentMode = tmAuto;
    bitmap.SetTransparent(true);
    Canvas.StretchDraw(R, bitmap);
    return;
  }
  TGPGraphics surface(Canvas.Handle());
  surface.DrawImageRect(&image, R.Left, R.Top, R.Width(), R.Height());
  Canvas.Changed();
}

void TCloudPicture::LoadFromURL(const std::string& Url) {
  std::string rest;
  switch (internal::LocalPictureAddress(Url, rest)) {
    case internal::lpaResource:
      ID = Url;
      if (!rest.empty()) LoadFromResourceName(ResourceInstance(), rest);
      return;
    case internal::lpaFile:
      ID = Url;
      if (!rest.empty()) LoadFromFile(rest);
      return;
    case internal::lpaNone:
      break;
  }
  if (!Asynch) {
    FURL = Url;
    ID = Url;
    DownloadNow();
    return;
  }
  if (FThreadBusy) return;
  FURL = Url;
  ID = Url;
  FThreadBusy = true;
  new TDownLoadThread(this);  // frees itself
}

void TCloudPicture::DownloadNow() {
  // A handler may destroy the picture: the download then ends through the life record.
  TDownloadSteps steps(FLife, false);
  const std::string url = FURL;
  RunDownload(steps, url, CheckContentLength);
}

// ---- TDownLoadThread --------------------------------------------------------------------

TDownLoadThread::TDownLoadThread(TCloudPicture* ACloudPicture)
    : CloudPicture(ACloudPicture),
      FLife(ACloudPicture->FLife),
      FURL(ACloudPicture->FURL),
      FCheckContentLength(ACloudPicture->CheckContentLength) {
  FreeOnTerminate = true;
  Start();
}

void TDownLoadThread::Execute() {
  try {
    TDownloadSteps steps(FLife, true);
    RunDownload(steps, FURL, FCheckContentLength);
  } catch (...) {
    // Nothing escapes the thread: an exception of a step was handled on the main thread's
    // side already; one of the transfer ends the download like a failed read.
  }
  // Busy is cleared on the main thread, after the download's last step.
  const std::shared_ptr<internal::TPictureLife> life = FLife;
  TThread::Queue(life.get(), [life] {
    if (TCloudPicture* picture = life->Picture) picture->FThreadBusy = false;
  });
}

// ---- TWexCloudImage ---------------------------------------------------------------------

TWexCloudImage::TWexCloudImage(TComponent* AOwner)
    : TGraphicControl(AOwner), FCloudPicture(std::make_unique<TCloudPicture>()) {
  FCloudPicture->OnChange = TNotifyEvent(this, &TWexCloudImage::PictureChanged);
  FCloudPicture->OnDownLoadProgress = [this](TObject*, std::uint32_t Size, std::uint32_t Total) {
    OnDownLoadProgress(this, Size, Total);
  };
  FCloudPicture->OnDownLoadCancel = [this](TObject*, bool& Cancel) {
    OnDownLoadCancel(this, Cancel);
  };
  FCloudPicture->OnDownLoadComplete = [this](TObject*) { OnDownLoadComplete(this); };
  FCloudPicture->OnDownLoadError = [this](TObject*, const std::string& Text) {
    OnDownLoadError(this, Text);
  };
  Width = 100;
  Height = 100;
}

TWexCloudImage::~TWexCloudImage() = default;

void TWexCloudImage::SetWebPicture(TCloudPicture* Value) {
  FCloudPicture->Assign(Value);
  Invalidate();
}

void TWexCloudImage::SetPicturePosition(TPicturePosition Value) {
  if (Value == FPicturePosition) return;
  FPicturePosition = Value;
  Invalidate();
}

void TWexCloudImage::SetURL(const std::string& Value) {
  if (Value == FURL) return;
  FURL = Value;
  // A form sets Async and CheckContentLength in any order around URL: load once it is read.
  if (ComponentState().Contains(csLoading)) {
    FURLPending = true;
    return;
  }
  LoadURL();
}

void TWexCloudImage::LoadURL() {
  FURLPending = false;
  FCloudPicture->Asynch = Async;
  FCloudPicture->CheckContentLength = CheckContentLength;
  if (!FURL.empty())
    FCloudPicture->LoadFromURL(FURL);
  else
    FCloudPicture->Assign(nullptr);
}

std::string TWexCloudImage::Version() const {
  return VersionNrText(MakeLong(MakeWord(1, 1), MakeWord(0, 1)));
}

void TWexCloudImage::SaveToFile(const std::string& FileName) const {
  WriteFileAtomic(FileName, FCloudPicture->Bytes(), 0644);
}

void TWexCloudImage::Loaded() {
  TGraphicControl::Loaded();
  FCloudPicture->LogPixX = CurrentPPI();
  FCloudPicture->LogPixY = CurrentPPI();
  if (FURLPending) LoadURL();
}

void TWexCloudImage::PictureChanged(TObject* /*Sender*/) {
  if (AutoSize && !FCloudPicture->Empty()) {
    Width = FCloudPicture->Width();
    Height = FCloudPicture->Height();
  }
  Invalidate();
}

void TWexCloudImage::Paint() {
  TCanvas& canvas = Canvas();
  const TCloudPicture& picture = *FCloudPicture;
  const int W = Width;
  const int H = Height;
  const int w = picture.Width();
  const int h = picture.Height();
  if (!picture.Empty()) {
    const auto at = [&](int X, int Y) { picture.Draw(canvas, TRect{X, Y, X + w, Y + h}); };
    const auto into = [&](int X2, int Y2) { picture.Draw(canvas, TRect{0, 0, X2, Y2}); };
    const auto withAspect = [&] {
      if (W <= 0 || H <= 0) return;
      const double rw = static_cast<double>(w) / W;
      const double rh = static_cast<double>(h) / H;
      if (rw > rh)
        into(W, static_cast<int>(h / rw));
      else
        into(static_cast<int>(w / rh), H);
    };
    switch (FPicturePosition) {
      case bpTopLeft:
        at(0, 0);
        break;
      case bpTopRight:
        at(std::max(0, W - w), 0);
        break;
      case bpBottomLeft:
        at(0, std::max(0, H - h));
        break;
      case bpBottomRight:
        at(std::max(0, W - w), std::max(0, H - h));
        break;
      case bpCenter:
        at(std::max(0, W - w) / 2, std::max(0, H - h) / 2);
        break;
      case bpTiled:
        // Rows overlap by one pixel; a picture without width or height is not tiled.
        if (w > 0 && h > 0) {
          for (int y = 0; y < H; y += std::max(1, h - 1))
            for (int x = 0; x < W; x += w) at(x, y);
        }
        break;
      case bpStretched:
        into(W, H);
        break;
      case bpStretchedWithAspectRatio:
        withAspect();
        break;
      case bpShrink:
        into(std::min(w, W), std::min(h, H));
        break;
      case bpShrinkWithAspectRatio:
        if (w > W || h > H)
          withAspect();
        else
          at(0, 0);
        break;
    }
  }
  if (ComponentState().Contains(csDesigning)) {
    canvas.Pen.Style = psDashDot;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = clBlack;
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(ClientRect());
  }
}

}  // namespace nephora
