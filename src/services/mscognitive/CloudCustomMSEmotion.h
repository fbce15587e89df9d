#pragma once
// The emotion client of the cognitive services: finds the faces in a picture, given as a
// local file or as an address the service fetches, and reads per face its rectangle and
// eight emotion scores. Shares the settings class and the request routine of the
// computer-vision client.

#include <cstdint>
#include <memory>
#include <string>

#include "core/signin/CloudBaseWin.h"
#include "platform/objects/Classes.h"
#include "services/mscognitive/CloudCustomMSComputerVision.h"

namespace nephora {
class TJSONObject;
}  // namespace nephora

namespace nephora::mscognitive {

class VUZEmotionBounds : public TPersistent {
 public:
  std::string ClassName() const override { return "VUZEmotionBounds"; }
  std::int32_t Top = 0, Left = 0, Width = 0, Height = 0;
};

/// One face. Assign does not copy (the platform's conversion error).
class VUZEmotionEmotion : public TCollectionItem {
 public:
  VUZEmotionEmotion();
  ~VUZEmotionEmotion() override;
  std::string ClassName() const override { return "VUZEmotionEmotion"; }

  VUZEmotionBounds* Bounds() const noexcept { return FBounds.get(); }
  double AngerScore = 0, ContemptScore = 0, DisgustScore = 0, FearScore = 0, HappinessScore = 0,
         NeutralScore = 0, SadnessScore = 0, SurpriseScore = 0;

  /// Fills the item from one face of the reply: "faceRectangle" into Bounds and the scores
  /// of "faceAttributes"/"emotion" (an absent one reads as 0).
  void FromJSON(const TJSONObject* jo);

 private:
  std::unique_ptr<VUZEmotionBounds> FBounds;
};

class VUZEmotionEmotions : public TCollectionOf<VUZEmotionEmotion> {
 public:
  using TCollectionOf::TCollectionOf;
  std::string ClassName() const override { return "VUZEmotionEmotions"; }
};

/// The emotion client (no sign-in). Its App is a VUZCognitiveCloudApp. Runs on the caller's
/// thread.
class TWexCustomMSEmotion : public TCloudBaseWin {
 public:
  explicit TWexCustomMSEmotion(TComponent* AOwner);
  ~TWexCustomMSEmotion() override;
  std::string ClassName() const override { return "TWexCustomMSEmotion"; }

  /// The service's host after the region name.
  std::string HostSuffix = "api.cognitive.microsoft.com";

  VUZCognitiveCloudApp* App() const noexcept;
  /// Assigns Value into the settings object.
  void SetApp(const TCloudApp* Value);

  /// The faces of the last request, in the service's order.
  VUZEmotionEmotions* Emotions() const noexcept { return FEmotions.get(); }

  /// "https://", the region of App.Location, ".", HostSuffix and "/".
  std::string GetAPIBase() const;

  /// Detects the faces in the local file AFileName. Emotions is emptied before the request.
  /// True when the reply is an array (an empty one too); false without a key or a name, for
  /// a missing file, a transport failure (its error in LastError) or any other reply.
  bool ProcessFile(const std::string& AFileName);
  /// The same for a picture the service fetches from AURL; transport failures raise.
  bool ProcessURL(const std::string& AURL);

 protected:
  void AfterConstruction() override;
  /// 1.0.2.0.
  std::uint32_t GetVersionNr() const override;
  std::unique_ptr<TCloudApp> CreateCloudApp() override;

 private:
  bool Process(const std::string& AFileName, const std::string& AURL);

  std::unique_ptr<VUZEmotionEmotions> FEmotions;
};

}  // namespace nephora::mscognitive
