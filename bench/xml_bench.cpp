// Loading a WebDAV multistatus reply into the XML document, against pugixml's own parse of the
// same text (50,000 responses, 38 MB, and 2,000, 1.5 MB), then walking the 50,000 loaded
// responses by local name as the WebDAV reply parsers do. MB/s counts the bytes of the reply.
// The allocator is told to keep freed memory, so that every run reuses the pages of the one
// before and the figures show the work of parsing rather than the system's cost of handing
// out fresh pages (which on some virtual machines outweighs the parse many times).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>

#include "platform/markup/Xml.h"

namespace {

using nephora::TXmlDocument;
using nephora::TXmlNode;

constexpr int kResponses = 50000;

// Prefixed and default-namespace elements, an entity and a non-ASCII name in every response.
const std::string& Reply(int responses = kResponses) {
  static std::map<int, std::string> texts;
  std::string& text = texts[responses];
  if (text.empty()) {
    std::string& s = text;
    s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<d:multistatus xmlns:d=\"DAV:\" xmlns:cs=\"http://calendarserver.org/ns/\">\n";
    for (int i = 0; i < responses; ++i) {
      const std::string n = std::to_string(i);
      s += " <d:response>\n  <d:href>/remote.php/dav/files/alice/Documents/Reports/quarter-" + n +
           "-%C3%A4pfel.ods</d:href>\n  <d:propstat>\n   <d:prop>\n"
           "    <d:displayname>Quarter " +
           n +
           " &amp; \xC3\x84pfel</d:displayname>\n"
           "    <d:getlastmodified>Mon, 14 Dec 2026 10:00:00 GMT</d:getlastmodified>\n"
           "    <d:getcontentlength>" +
           std::to_string(1000 + i) +
           "</d:getcontentlength>\n"
           "    <d:getcontenttype>application/vnd.oasis.opendocument.spreadsheet"
           "</d:getcontenttype>\n"
           "    <d:getetag>&quot;5f1c" +
           n +
           "a9e0b7c2d4&quot;</d:getetag>\n"
           "    <d:resourcetype/>\n"
           "    <cs:getctag xmlns=\"urn:x\">ctag-" +
           n +
           "</cs:getctag>\n"
           "   </d:prop>\n   <d:status>HTTP/1.1 200 OK</d:status>\n  </d:propstat>\n"
           "  <d:propstat>\n   <d:prop><quota-used-bytes xmlns=\"DAV:\"/></d:prop>\n"
           "   <d:status>HTTP/1.1 404 Not Found</d:status>\n  </d:propstat>\n </d:response>\n";
    }
    s += "</d:multistatus>\n";
  }
  return text;
}

void Report(benchmark::State& state, const std::string& text) {
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_PugixmlParse(benchmark::State& state) {
  const std::string& text = Reply(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc.first_child());
  }
  Report(state, text);
}

// Second argument 0: LoadFromXML; 1: LoadFromBytes, which reads the declaration first.
void BM_Load(benchmark::State& state) {
  const std::string& text = Reply(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TXmlDocument doc;
    if (state.range(1) == 0)
      doc.LoadFromXML(text);
    else
      doc.LoadFromBytes(text);
    benchmark::DoNotOptimize(doc.DocumentElement());
  }
  Report(state, text);
}

// Every response's href, and the etag, length and date of its first prop, by local name.
void BM_WalkByLocalName(benchmark::State& state) {
  TXmlDocument doc;
  doc.LoadFromXML(Reply());
  for (auto _ : state) {
    std::size_t found = 0, bytes = 0;
    for (const TXmlNode& r : doc.DocumentElement().ChildNodes()) {
      if (r.LocalName() != "response") continue;
      for (const TXmlNode& c : r.ChildNodes()) {
        const std::string name = c.LocalName();
        if (name == "href") {
          bytes += c.Text().size();
        } else if (name == "propstat") {
          for (const TXmlNode& p : c.ChildNodes()) {
            if (p.LocalName() != "prop") continue;
            for (const TXmlNode& x : p.ChildNodes()) {
              const std::string local = x.LocalName();
              if (local == "getetag" || local == "getcontentlength" || local == "getlastmodified")
                bytes += x.Text().size();
            }
          }
        }
      }
      ++found;
    }
    if (found != kResponses) state.SkipWithError("responses missing");
    benchmark::DoNotOptimize(bytes);
  }
}

// The same walk straight on pugixml's tree: the floor for the walk above on this machine.
void BM_PugixmlWalk(benchmark::State& state) {
  pugi::xml_document doc;
  doc.load_buffer(Reply().data(), Reply().size());
  const auto local = [](pugi::xml_node n) {
    const char* colon = std::strchr(n.name(), ':');
    return std::string(colon ? colon + 1 : n.name());
  };
  for (auto _ : state) {
    std::size_t found = 0, bytes = 0;
    for (pugi::xml_node r : doc.document_element().children()) {
      if (local(r) != "response") continue;
      for (pugi::xml_node c : r.children()) {
        const std::string name = local(c);
        if (name == "href") {
          bytes += std::string(c.child_value()).size();
        } else if (name == "propstat") {
          for (pugi::xml_node p : c.children()) {
            if (local(p) != "prop") continue;
            for (pugi::xml_node x : p.children()) {
              const std::string name = local(x);
              if (name == "getetag" || name == "getcontentlength" || name == "getlastmodified")
                bytes += std::string(x.child_value()).size();
            }
          }
        }
      }
      ++found;
    }
    if (found != kResponses) state.SkipWithError("responses missing");
    benchmark::DoNotOptimize(bytes);
  }
}

BENCHMARK(BM_PugixmlParse)->Arg(2000)->Arg(kResponses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({kResponses, 0})
    ->Args({kResponses, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkByLocalName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlWalk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
