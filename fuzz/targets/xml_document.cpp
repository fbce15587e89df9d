// The XML document: any bytes load or raise EXmlParseError, every node can be read, and a
// loaded document written as text loads again and writes the same text.

#include "FuzzTarget.h"
#include "platform/markup/Xml.h"

namespace {

using namespace nephora;

void Walk(const TXmlNode& node, int depth) {
  (void)node.NodeType();
  (void)node.NodeName();
  (void)node.LocalName();
  (void)node.Prefix();
  (void)node.NamespaceURI();
  (void)node.Text();
  for (const TXmlAttribute& a : node.Attributes()) {
    FUZZ_CHECK(node.HasAttribute(a.NodeName));
    (void)node.GetAttribute(a.NodeName);
  }
  const TXmlNodeList children = node.ChildNodes();
  for (const TXmlNode& child : children) {
    FUZZ_CHECK(child.ParentNode() == node);
    if (depth < 200) Walk(child, depth + 1);
  }
}

}  // namespace

NEPHORA_FUZZ_TARGET(xml_document, "fuzz/seeds/xml") {
  TXmlDocument doc;
  try {
    // Both entries, chosen by the length so that every seed stays a whole document.
    if (Data.size() & 1)
      doc.LoadFromBytes(Data);
    else
      doc.LoadFromXML(Data);
  } catch (const EXmlParseError&) {
    return;
  }
  for (const TXmlNode& top : doc.ChildNodes()) Walk(top, 0);
  const std::string text = doc.XML();
  TXmlDocument again;
  again.LoadFromXML(text);
  FUZZ_CHECK(again.XML() == text);
}
