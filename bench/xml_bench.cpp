// Loading a large WebDAV multistatus reply (50,000 responses, about 25 MB) into the XML
// document, against pugixml's own parse of the same text, and walking the loaded responses
// by local name as the WebDAV reply parsers do. MB/s counts the bytes of the reply.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>

#include "platform/Xml.h"

namespace {

using nephora::TXmlDocument;
using nephora::TXmlNode;

constexpr int kResponses = 50000;

// Prefixed and default-namespace elements, an entity and a non-ASCII name in every response.
const std::string& Reply() {
  static const std::string text = [] {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<d:multistatus xmlns:d=\"DAV:\" xmlns:cs=\"http://calendarserver.org/ns/\">\n";
    for (int i = 0; i < kResponses; ++i) {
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
    return s;
  }();
  return text;
}

void Report(benchmark::State& state) {
  state.counters["MB"] = static_cast<double>(Reply().size()) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Reply().size()));
}

void BM_PugixmlParse(benchmark::State& state) {
  Reply();  // made before the clock starts
  for (auto _ : state) {
    pugi::xml_document doc;
    if (!doc.load_buffer(Reply().data(), Reply().size())) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc.first_child());
  }
  Report(state);
}

// Argument 0: LoadFromXML; 1: LoadFromBytes, which reads the declaration first.
void BM_Load(benchmark::State& state) {
  Reply();  // made before the clock starts
  for (auto _ : state) {
    TXmlDocument doc;
    if (state.range(0) == 0)
      doc.LoadFromXML(Reply());
    else
      doc.LoadFromBytes(Reply());
    benchmark::DoNotOptimize(doc.DocumentElement());
  }
  Report(state);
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

BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkByLocalName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
