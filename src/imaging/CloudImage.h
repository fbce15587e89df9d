#pragma once
// The URL picture (TCloudPicture): a graphic that keeps the encoded bytes of one image and
// measures and draws them through the drawing wrapper classes; its download thread; and the
// image control TWexCloudImage that shows one in ten placements.
//
// Threads: the picture and the control live on the main thread. A download started with
// Asynch on runs on a TDownLoadThread; every event and the loading of the received bytes
// are handed to the main thread (TThread::Synchronize), so an application sees them only
// while it pumps the main-thread queue. Destroying the picture during a download cancels it:
// the pending steps are dropped, the transfer is abandoned and the thread ends without
// touching the picture.

#include <cstdint>
#include <memory>
#include <string>

#include "imaging/CloudStoredPicture.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Resources.h"
#include "platform/system/Threads.h"
#include "platform/ui/Controls.h"

namespace nephora {

/// Bytes received so far and the announced total (0 when the reply gave none).
using TDownloadProgressEvent = TEvent<TObject*, std::uint32_t, std::uint32_t>;
/// Asked after every read; a handler sets Cancel to stop the download.
using TDownloadCancelEvent = TEvent<TObject*, bool&>;
using TDownloadCompleteEvent = TEvent<TObject*>;
using TDownloadErrorEvent = TEvent<TObject*, const std::string&>;

namespace internal {
struct TPictureLife;
}

/// A picture of any format the drawing wrapper decodes (BMP, JPEG, PNG, GIF, TIFF, icons),
/// loaded from a resource, a file, a stream, another graphic or a web address. The bytes are
/// kept as received (the graphic's Bytes) and decoded again for every measurement and draw.
class TCloudPicture : public TStoredBytesPicture<TCloudPicture> {
 public:
  TCloudPicture();
  ~TCloudPicture() override;
  std::string ClassName() const override { return "TCloudPicture"; }

  /// nullptr (or a picture holder without a graphic) clears the picture; a TCloudPicture
  /// gives its bytes, a picture holder the bytes its graphic saves, any other graphic the
  /// bytes it saves. Another class marks the picture empty and signals nothing.
  void Assign(const TPersistent* Source) override;
  /// Draws the image scaled into R; a BMP through a transparent bitmap (its bottom-left
  /// colour left out). Raises "Could not allocate memory for image" when the copy of the
  /// bytes cannot be made.
  void Draw(TCanvas& Canvas, const TRect& R) const override;
  /// Takes every byte of Stream from its beginning, measures and signals a change.
  void LoadFromStream(TStream& Stream) override;
  /// A file that cannot be read marks the picture empty (its bytes kept) and raises nothing.
  void LoadFromFile(const std::string& FileName) override;
  /// "RES://name" loads a resource of the module that holds the picture's class, "FILE://path"
  /// a file (both in any letter case); an http or https address is downloaded at once
  /// (Asynch off) or on a download thread (Asynch on; ignored while one runs). Another
  /// scheme gives the error event "Cannot open http connection". Download failures are
  /// reported only through OnDownLoadError and keep the previous image.
  void LoadFromURL(const std::string& Url);

  /// True when the bytes number at least 5 and begin with "GIF8".
  bool IsGIF() const;
  /// Set while an asynchronous download runs.
  bool Busy() const noexcept { return FThreadBusy; }

  /// The whole address last given to LoadFromURL.
  std::string ID;
  bool Asynch = true;
  bool CheckContentLength = false;
  /// Stored with the form; no behaviour of its own.
  bool Stretch = false;
  /// The device's logical pixels per inch, set by the owning control; kept for users.
  int LogPixX = 96;
  int LogPixY = 96;

  TDownloadProgressEvent OnDownLoadProgress;
  TDownloadCancelEvent OnDownLoadCancel;
  TDownloadCompleteEvent OnDownLoadComplete;
  TDownloadErrorEvent OnDownLoadError;

 protected:
  /// Fires OnChange with the picture as sender.
  virtual void DoChange();

 private:
  friend class TDownLoadThread;
  friend struct internal::TPictureLife;
  /// Holds Bytes, measures them and clears Empty; signals a change unless Quiet.
  void TakeBytes(std::string Bytes, bool Quiet);
  void Measure();
  /// Runs the download of FURL on the calling thread.
  void DownloadNow();

  bool FThreadBusy = false;
  std::string FURL;
  // Shared with the downloads; cut from the picture when it is destroyed.
  std::shared_ptr<internal::TPictureLife> FLife;
};

/// The thread of one asynchronous download of a picture; starts at creation and frees
/// itself when it ends. It works on copies of the address and settings and reaches the
/// picture only through steps run on the main thread.
class TDownLoadThread : public TThread {
 public:
  /// Starts the download of ACloudPicture's address. Do not touch the object afterwards.
  explicit TDownLoadThread(TCloudPicture* ACloudPicture);

  /// The picture it downloads for (not owned; only its main-thread steps reach it).
  TCloudPicture* const CloudPicture;

 protected:
  void Execute() override;

 private:
  std::shared_ptr<internal::TPictureLife> FLife;
  std::string FURL;
  bool FCheckContentLength;
};

enum TPicturePosition {
  bpTopLeft,
  bpTopRight,
  bpBottomLeft,
  bpBottomRight,
  bpCenter,
  bpTiled,
  bpStretched,
  bpStretchedWithAspectRatio,
  bpShrink,
  bpShrinkWithAspectRatio,
};

/// A windowless control that shows a TCloudPicture (WebPicture) in one of ten placements and
/// loads it from URL; the picture's download events reach the control's, with the control
/// as sender.
class TWexCloudImage : public TGraphicControl {
 public:
  explicit TWexCloudImage(TComponent* AOwner);
  ~TWexCloudImage() override;
  std::string ClassName() const override { return "TWexCloudImage"; }

  bool Async = false;
  /// Takes the picture's size whenever it changes and is not empty.
  bool AutoSize = false;
  bool CheckContentLength = false;

  TCloudPicture* WebPicture() const noexcept { return FCloudPicture.get(); }
  /// The picture takes a copy of Value; the control repaints.
  void SetWebPicture(TCloudPicture* Value);
  TPicturePosition PicturePosition() const noexcept { return FPicturePosition; }
  void SetPicturePosition(TPicturePosition Value);
  const std::string& URL() const noexcept { return FURL; }
  /// A different address (case-sensitive) is loaded with the control's Async and
  /// CheckContentLength; an empty one clears the picture. While a form is read, the load
  /// waits for Loaded.
  void SetURL(const std::string& Value);
  /// "1.0.1.1".
  std::string Version() const;
  void SetVersion(const std::string& /*Value*/) {}

  /// Writes the picture's bytes, exactly as held, to the file.
  void SaveToFile(const std::string& FileName) const;

  TDownloadErrorEvent OnDownLoadError;
  TDownloadCompleteEvent OnDownLoadComplete;
  TDownloadCancelEvent OnDownLoadCancel;
  TDownloadProgressEvent OnDownLoadProgress;

 protected:
  void Loaded() override;
  void Paint() override;

 private:
  void PictureChanged(TObject* Sender);
  void LoadURL();

  std::unique_ptr<TCloudPicture> FCloudPicture;
  TPicturePosition FPicturePosition = bpTopLeft;
  std::string FURL;
  bool FURLPending = false;
};

}  // namespace nephora
