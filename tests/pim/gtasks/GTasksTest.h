#pragma once
// The fixture of the Google Tasks tests: a signed-in component with an application key
// against the Google API fake, whose every request must carry the token as a bearer token
// first and never in its address.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pim/PimRequests.h"
#include "pim/gtasks/CloudGTasks.h"
#include "support/FakePresets.h"
#include "support/FakeService.h"
#include "support/WithTokens.h"

namespace nephora::gtasks {

/// The component with its protected writer and reader made public.
class TGTasksProbe : public test::WithTokens<TWexGTasks> {
 public:
  using test::WithTokens<TWexGTasks>::WithTokens;
  using TWexCustomGTasks::GetFullTaskData;
  using TWexCustomGTasks::ReadTask;
};

class GTasksTest : public ::testing::Test {
 protected:
  static constexpr const char* kToken = "T0K3N";
  inline static const std::vector<std::string_view> kServiceHeaders = {"Authorization",
                                                                       "Content-Type"};

  void SetUp() override {
    FTasks->SetTokens(kToken, "ref");
    FTasks->App()->SetKey("k&y");
  }

  void TearDown() override { test::ExpectBearerFirst(FFake, kToken, kServiceHeaders); }

  static std::vector<std::string> ServiceHeaders(const test::RecordedRequest& R) {
    return test::ServiceHeaderLines(R, kServiceHeaders);
  }

  /// A list of the component's TaskLists with identifier Id.
  TGTaskListItem* List(const std::string& Id) {
    TGTaskListItem* list = FTasks->TaskLists()->Add();
    list->Id = Id;
    return list;
  }

  test::FakeService FFake{test::GTasksPreset::Options()};
  std::unique_ptr<TGTasksProbe> FTasks = MakeComponent<TGTasksProbe>();
};

}  // namespace nephora::gtasks
