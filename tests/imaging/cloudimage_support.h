#pragma once
// Shared by the tests of the URL picture and the image control: the test program's
// resources, a picture that finds them, main-thread pumping with a bound, an event recorder
// and pictures made to measure.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../platform/pictures_support.h"
#include "imaging/CloudImage.h"
#include "platform/drawing/Images.h"
#include "platform/objects/Streams.h"
#include "platform/system/Threads.h"

namespace nephora::test {

extern const TResourceModule ImagingTestResources;

/// A picture defined in the test program: "RES://" names the program's resources.
class TTestCloudPicture : public TCloudPicture {
 protected:
  HINST ResourceInstance() const override { return &ImagingTestResources; }
};

/// Pumps the main-thread queue until Done answers true or Limit has passed.
template <class F>
bool PumpUntil(F Done, std::chrono::milliseconds Limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + Limit;
  while (!Done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    CheckSynchronize(10);
  }
  return true;
}

/// Every event of a picture in order ("progress 0/120", "cancel", "change 40x30",
/// "complete", "error <text>"), with the thread each ran on. CancelAt answers the cancel
/// query of that number (from 1) with true.
struct TPictureEvents {
  std::vector<std::string> Events;
  std::vector<std::thread::id> Threads;
  int CancelAt = 0;
  int CancelQueries = 0;

  void Attach(TCloudPicture& P) {
    P.OnDownLoadProgress = [this](TObject*, std::uint32_t Size, std::uint32_t Total) {
      Add("progress " + std::to_string(Size) + "/" + std::to_string(Total));
    };
    P.OnDownLoadCancel = [this](TObject*, bool& Cancel) {
      Add("cancel");
      Cancel = ++CancelQueries == CancelAt;
    };
    P.OnDownLoadComplete = [this](TObject*) { Add("complete"); };
    P.OnDownLoadError = [this](TObject*, const std::string& Text) { Add("error " + Text); };
    P.OnChange = [this, &P](TObject*) {
      Add("change " + std::to_string(P.Width()) + "x" + std::to_string(P.Height()));
    };
  }
  bool Ended() const {
    return !Events.empty() && (Events.back() == "complete" || Events.back().starts_with("error "));
  }
  bool AllOnMainThread() const {
    for (const auto& t : Threads)
      if (t != TThread::MainThreadID()) return false;
    return true;
  }

 private:
  void Add(std::string E) {
    Events.push_back(std::move(E));
    Threads.push_back(std::this_thread::get_id());
  }
};

/// A PNG of Width x Height: red, with a blue top row and a green left column below it.
inline std::string PatternPng(int Width, int Height) {
  TBitmap bitmap(Width, Height);
  TCanvas& c = bitmap.Canvas();
  c.Brush.Color = clRed;
  c.FillRect({0, 0, Width, Height});
  c.Brush.Color = clLime;
  c.FillRect({0, 0, 1, Height});
  c.Brush.Color = clBlue;
  c.FillRect({0, 0, Width, 1});
  TPngImage png;
  png.Assign(&bitmap);
  TMemoryStream out;
  png.SaveToStream(out);
  return std::string(out.Memory(), static_cast<std::size_t>(out.Size()));
}

inline void LoadBytes(TGraphic& Picture, const std::string& Bytes) {
  TStringStream in(Bytes);
  Picture.LoadFromStream(in);
}

}  // namespace nephora::test
