// Cost of reading a form file as the number of components it holds grows: a root that owns
// N named children, each with a property set. The argument is N; the cost per component
// should stay flat from one size to the next.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/objects/Classes.h"
#include "platform/markup/FormFiles.h"
#include "platform/objects/Rtti.h"
#include "platform/objects/Streams.h"

namespace {

using namespace nephora;

class TBenchRoot : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TBenchRoot"; }
};

class TBenchChild : public TComponent {
 public:
  using TComponent::TComponent;
  std::string ClassName() const override { return "TBenchChild"; }
  std::string Note;
};

[[maybe_unused]] const TClass* const BenchRootClass =
    RegisterClass<TBenchRoot, TComponent>("TBenchRoot");
[[maybe_unused]] const TClass* const BenchChildClass =
    RegisterClass<TBenchChild, TComponent>("TBenchChild").Property("Note", &TBenchChild::Note);

std::string FormText(std::int64_t Children) {
  std::string text = "nephora-form 1\ncomponent TBenchRoot Main\n";
  for (std::int64_t i = 0; i < Children; ++i) {
    const std::string n = std::to_string(i);
    text += "  component TBenchChild Child" + n + "\n    Note = \"note " + n + "\"\n  end\n";
  }
  return text + "end\n";
}

void BM_FormReaderOwnedComponents(benchmark::State& state) {
  const std::string text = FormText(state.range(0));
  for (auto _ : state) {
    TStringStream in(text);
    TReader reader(in);
    std::unique_ptr<TComponent> root = reader.ReadRootComponent();
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_FormReaderOwnedComponents)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
