/*
 * Wraps a pugixml tree in TXmlNode handles that share the document data through a shared_ptr and
 * remember the Generation at which they were made; once nodes are removed, older handles turn
 * null, readers on them return empty results and writers throw. TXmlDocument::Load parses into
 * fresh data, refuses a DTD, text outside the root and anything but exactly one root element,
 * replaces invalid UTF-8, and only then swaps the data in. Output comes from a writer here that
 * walks the tree without recursion and escapes text, attributes and CDATA so a reload keeps the
 * same content.
 */
#include "platform/Xml.h"

#include <pugixml.hpp>

#include "platform/SysUtils.h"

namespace nephora {

namespace internal {

/// The parsed tree. Generation changes whenever nodes are removed, so that handles to
/// removed nodes (whose memory the parser may reuse or free) turn null instead of dangling.
struct XmlDocumentData {
  // Owns every node; handles hold raw node pointers into it.
  pugi::xml_document Doc;
  std::uint64_t Generation = 1;
};

}  // namespace internal

namespace {

using internal::XmlDocumentData;

// A null pointer gives an empty pugixml node, whose accessors return empty values, so reads
// through a dead handle yield defaults.
pugi::xml_node Wrap(void* Node) noexcept {
  return pugi::xml_node(static_cast<pugi::xml_node_struct*>(Node));
}

// Example: p:item gives item; a name without a colon is returned whole.
std::string_view LocalPart(std::string_view Name) noexcept {
  const auto colon = Name.find(':');
  return colon == std::string_view::npos ? Name : Name.substr(colon + 1);
}

// Example: p:item gives p; without a colon the prefix is empty.
std::string_view PrefixPart(std::string_view Name) noexcept {
  const auto colon = Name.find(':');
  return colon == std::string_view::npos ? std::string_view() : Name.substr(0, colon);
}

// Next node of a pre-order walk of the subtree under Root; an empty node at the end.
pugi::xml_node NextInTree(pugi::xml_node Node, pugi::xml_node Root) noexcept {
  if (Node.first_child()) return Node.first_child();
  // The climb stops at Root, so siblings of Root are never visited.
  while (Node && Node != Root) {
    if (Node.next_sibling()) return Node.next_sibling();
    Node = Node.parent();
  }
  return pugi::xml_node();
}

bool IsXmlSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Decimal reference: a tab, byte 9, becomes &#9;.
void AppendCharRef(std::string& Out, unsigned char c) {
  Out += "&#";
  Out += std::to_string(static_cast<unsigned>(c));
  Out += ';';
}

// Text content escaped for an element. A text of blanks only is written as character
// references, which a reader keeps (it drops only literal whitespace between elements).
void AppendEscapedText(std::string& Out, std::string_view Text) {
  // Blank only for non-empty text made entirely of XML whitespace; a space followed by a newline
  // is written as &#32;&#10;.
  bool blank = !Text.empty();
  for (char c : Text) blank = blank && IsXmlSpace(c);
  for (char c : Text) {
    const auto u = static_cast<unsigned char>(c);
    if (blank) {
      AppendCharRef(Out, u);
      continue;
    }
    switch (c) {
      case '&':
        Out += "&amp;";
        break;
      case '<':
        Out += "&lt;";
        break;
      case '>':
        Out += "&gt;";
        break;
      // A literal CR would be turned into LF by the parser's end-of-line handling on reload.
      case '\r':
        Out += "&#13;";
        break;
      default:
        // Other control characters are kept as references so that nothing is lost.
        if (u < 0x20 && c != '\t' && c != '\n') {
          AppendCharRef(Out, u);
        } else {
          Out += c;
        }
    }
  }
}

// An attribute value between double quotes; tab, CR and LF as references, since a reader
// turns literal ones into blanks.
void AppendEscapedAttribute(std::string& Out, std::string_view Value) {
  for (char c : Value) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        Out += "&amp;";
        break;
      case '<':
        Out += "&lt;";
        break;
      case '>':
        Out += "&gt;";
        break;
      // Needed because the value is written between double quotes.
      case '"':
        Out += "&quot;";
        break;
      default:
        // Every byte below 0x20, tab, CR and LF included, becomes a reference.
        if (u < 0x20) {
          AppendCharRef(Out, u);
        } else {
          Out += c;
        }
    }
  }
}

void AppendCData(std::string& Out, std::string_view Value) {
  Out += "<![CDATA[";
  for (std::size_t pos = 0;;) {
    const auto end = Value.find("]]>", pos);
    if (end == std::string_view::npos) {
      Out += Value.substr(pos);
      break;
    }
    // "]]>" cannot stand inside a section: close it after "]]" and reopen before ">".
    Out += Value.substr(pos, end + 2 - pos);
    Out += "]]><![CDATA[";
    pos = end + 2;
  }
  Out += "]]>";
}

void AppendOpening(std::string& Out, pugi::xml_node Node) {
  switch (Node.type()) {
    case pugi::node_element:
      Out += '<';
      Out += Node.name();
      for (pugi::xml_attribute a : Node.attributes()) {
        Out += ' ';
        Out += a.name();
        Out += "=\"";
        AppendEscapedAttribute(Out, a.value());
        Out += '"';
      }
      // A childless element self-closes, and AppendClosing then writes nothing for it.
      Out += Node.first_child() ? ">" : "/>";
      break;
    case pugi::node_pcdata:
      AppendEscapedText(Out, Node.value());
      break;
    case pugi::node_cdata:
      AppendCData(Out, Node.value());
      break;
    case pugi::node_comment:
      Out += "<!--";
      Out += Node.value();
      Out += "-->";
      break;
    case pugi::node_pi:
      Out += "<?";
      Out += Node.name();
      if (*Node.value()) {
        Out += ' ';
        Out += Node.value();
      }
      Out += "?>";
      break;
    // Other node types, such as the document node, write nothing themselves; AppendNode still
    // visits their children.
    default:
      break;
  }
}

void AppendClosing(std::string& Out, pugi::xml_node Node) {
  if (Node.type() == pugi::node_element && Node.first_child()) {
    Out += "</";
    Out += Node.name();
    Out += '>';
  }
}

// Writes Root and its subtree without recursion, so that depth costs no stack.
void AppendNode(std::string& Out, pugi::xml_node Root) {
  // Example: for <a><b/>t</a> the walk writes <a> and <b/>, moves to the sibling t, then climbs to
  // a, writes </a> and stops at Root.
  pugi::xml_node node = Root;
  for (;;) {
    AppendOpening(Out, node);
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    // A leaf (closed by "/>" already): climb, closing each element whose last child is done.
    for (;;) {
      // A Root without children has been written whole and ends the walk.
      if (node == Root) return;
      if (node.next_sibling()) {
        node = node.next_sibling();
        break;
      }
      node = node.parent();
      AppendClosing(Out, node);
      // Stopping once Root is closed keeps Root's siblings out of the output.
      if (node == Root) return;
    }
  }
}

// Replaces invalid UTF-8 in every name and value of the tree.
void SanitizeTree(pugi::xml_node Root) {
  // Starts at Root's first child, so Root's own name and value are not checked; renaming does not
  // change the structure, so the walk stays valid.
  for (pugi::xml_node n = Root.first_child(); n; n = NextInTree(n, Root)) {
    if (!IsValidUTF8(n.name())) n.set_name(SanitizeUTF8(n.name()).c_str());
    if (!IsValidUTF8(n.value())) n.set_value(SanitizeUTF8(n.value()).c_str());
    for (pugi::xml_attribute a : n.attributes()) {
      if (!IsValidUTF8(a.name())) a.set_name(SanitizeUTF8(a.name()).c_str());
      if (!IsValidUTF8(a.value())) a.set_value(SanitizeUTF8(a.value()).c_str());
    }
  }
}

std::string PositionText(std::string_view Text, std::ptrdiff_t Offset) {
  if (Offset < 0) Offset = 0;
  if (static_cast<std::size_t>(Offset) > Text.size())
    Offset = static_cast<std::ptrdiff_t>(Text.size());
  int line = 1, column = 1;
  for (std::ptrdiff_t i = 0; i < Offset; ++i) {
    if (Text[static_cast<std::size_t>(i)] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

[[noreturn]] void RaiseNoNode() {
  throw EInvalidOperation("The XML node does not exist");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TXmlNode

TXmlNode::TXmlNode(std::shared_ptr<XmlDocumentData> Doc, void* Node) noexcept
    : FDoc(std::move(Doc)), FNode(Node) {
  // A handle without document data stays null, since Live needs FDoc.
  if (FDoc) FGeneration = FDoc->Generation;
}

void* TXmlNode::Live() const noexcept {
  // Example: a handle made at generation 3 turns null once SetText removes children anywhere in
  // the document and the generation becomes 4, even if its own node survived.
  return FDoc && FNode && FDoc->Generation == FGeneration ? FNode : nullptr;
}

void* TXmlNode::Writable() const {
  void* node = Live();
  // Writers throw EInvalidOperation on a null or stale handle, where readers return defaults.
  if (!node) RaiseNoNode();
  return node;
}

bool TXmlNode::IsNull() const noexcept {
  return Live() == nullptr;
}

TXmlNodeType TXmlNode::NodeType() const {
  // A dead handle and the document node both map to ntNone.
  switch (Wrap(Live()).type()) {
    case pugi::node_element:
      return ntElement;
    case pugi::node_pcdata:
      return ntText;
    case pugi::node_cdata:
      return ntCData;
    case pugi::node_comment:
      return ntComment;
    case pugi::node_pi:
      return ntProcessingInstr;
    default:
      return ntNone;
  }
}

std::string TXmlNode::NodeName() const {
  const pugi::xml_node n = Wrap(Live());
  switch (n.type()) {
    case pugi::node_pcdata:
      return "#text";
    case pugi::node_cdata:
      return "#cdata-section";
    case pugi::node_comment:
      return "#comment";
    default:
      return n.name();
  }
}

std::string TXmlNode::LocalName() const {
  const pugi::xml_node n = Wrap(Live());
  // Non-elements fall back to NodeName, so a text node gives #text.
  if (n.type() != pugi::node_element) return NodeName();
  return std::string(LocalPart(n.name()));
}

std::string TXmlNode::Prefix() const {
  const pugi::xml_node n = Wrap(Live());
  if (n.type() != pugi::node_element) return "";
  return std::string(PrefixPart(n.name()));
}

std::string TXmlNode::NamespaceURI() const {
  pugi::xml_node n = Wrap(Live());
  if (n.type() != pugi::node_element) return "";
  const std::string_view prefix = PrefixPart(n.name());
  // The xml prefix is bound by XML itself and needs no declaration.
  if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
  const std::string attr = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
  // The nearest declaring element wins, searching from this element upward until the walk leaves
  // the elements; an undeclared prefix gives an empty string.
  for (; n.type() == pugi::node_element; n = n.parent()) {
    if (const pugi::xml_attribute a = n.attribute(attr.c_str())) return a.value();
  }
  return "";
}

std::string TXmlNode::Text() const {
  const pugi::xml_node root = Wrap(Live());
  if (!root) return "";
  if (root.type() != pugi::node_element) return root.value();
  std::string text;
  // Collects text and CDATA of all descendants in document order; comments and instructions are
  // skipped.
  for (pugi::xml_node n = root.first_child(); n; n = NextInTree(n, root)) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
  }
  return text;
}

void TXmlNode::SetText(std::string_view Value) {
  pugi::xml_node n = Wrap(Writable());
  const std::string value = SanitizeUTF8(Value);
  if (n.type() != pugi::node_element) {
    n.set_value(value.c_str());
    return;
  }
  // The generation moves only when children were actually removed, so setting text on an empty
  // element keeps other handles alive.
  if (n.first_child()) {
    while (n.first_child()) n.remove_child(n.first_child());
    ++FDoc->Generation;
  }
  // An empty value leaves the element childless, so it is written as a self-closing tag.
  if (!value.empty()) n.append_child(pugi::node_pcdata).set_value(value.c_str());
  // This handle adopts the new generation and stays usable; every other handle from before, copies
  // of this one included, turns null.
  FGeneration = FDoc->Generation;
}

bool TXmlNode::HasChildNodes() const {
  return static_cast<bool>(Wrap(Live()).first_child());
}

TXmlNodeList TXmlNode::ChildNodes() const {
  std::vector<TXmlNode> nodes;
  for (pugi::xml_node c : Wrap(Live()).children())
    nodes.push_back(TXmlNode(FDoc, c.internal_object()));
  return TXmlNodeList(std::move(nodes));
}

TXmlNode TXmlNode::ParentNode() const {
  const pugi::xml_node p = Wrap(Live()).parent();
  // The document node is not returned, so the root element's parent is a null handle.
  if (p.type() != pugi::node_element) return TXmlNode();
  return TXmlNode(FDoc, p.internal_object());
}

TXmlNode TXmlNode::ChildNode(std::string_view Name) const {
  for (pugi::xml_node c : Wrap(Live()).children()) {
    // Only element children match, on the full name with prefix.
    if (c.type() == pugi::node_element && Name == c.name())
      return TXmlNode(FDoc, c.internal_object());
  }
  return TXmlNode();
}

TXmlNode TXmlNode::AddChild(std::string_view Name) {
  pugi::xml_node n = Wrap(Writable());
  if (n.type() != pugi::node_element)
    throw EInvalidOperation("Only an element can hold child nodes");
  if (Name.empty()) throw EArgumentException("An XML element needs a name");
  // Appending removes nothing, so the generation and existing handles are unaffected.
  pugi::xml_node c = n.append_child(SanitizeUTF8(Name).c_str());
  return TXmlNode(FDoc, c.internal_object());
}

std::vector<TXmlAttribute> TXmlNode::Attributes() const {
  std::vector<TXmlAttribute> list;
  for (pugi::xml_attribute a : Wrap(Live()).attributes()) {
    list.push_back(
        {a.name(), std::string(LocalPart(a.name())), std::string(PrefixPart(a.name())), a.value()});
  }
  return list;
}

bool TXmlNode::HasAttribute(std::string_view Name) const {
  for (pugi::xml_attribute a : Wrap(Live()).attributes()) {
    if (Name == a.name()) return true;
  }
  return false;
}

std::string TXmlNode::GetAttribute(std::string_view Name) const {
  for (pugi::xml_attribute a : Wrap(Live()).attributes()) {
    // A missing attribute gives an empty string, like an empty value; HasAttribute tells the two
    // apart.
    if (Name == a.name()) return a.value();
  }
  return "";
}

void TXmlNode::SetAttribute(std::string_view Name, std::string_view Value) {
  pugi::xml_node n = Wrap(Writable());
  if (n.type() != pugi::node_element) throw EInvalidOperation("Only an element has attributes");
  if (Name.empty()) throw EArgumentException("An XML attribute needs a name");
  const std::string name = SanitizeUTF8(Name);
  // An existing attribute keeps its place and only gets the new value; a new one goes last.
  pugi::xml_attribute a = n.attribute(name.c_str());
  if (!a) a = n.append_attribute(name.c_str());
  a.set_value(SanitizeUTF8(Value).c_str());
}

std::vector<TXmlNode> TXmlNode::SelectNodes(std::string_view Path) const {
  std::vector<TXmlNode> nodes;
  const pugi::xml_node from = Wrap(Live());
  if (!from) return nodes;
  pugi::xpath_node_set set;
  try {
    // XPath runs with this node as context; a dead handle has already returned no nodes above.
    set = from.select_nodes(std::string(Path).c_str());
  } catch (const pugi::xpath_exception& e) {
    throw EArgumentException(std::string("Invalid XPath expression: ") + e.what());
  }
  for (const pugi::xpath_node& x : set) {
    // Attribute results have no node and are skipped.
    if (x.node()) nodes.push_back(TXmlNode(FDoc, x.node().internal_object()));
  }
  return nodes;
}

std::string TXmlNode::XML() const {
  std::string out;
  if (void* n = Live()) AppendNode(out, Wrap(n));
  return out;
}

bool operator==(const TXmlNode& A, const TXmlNode& B) noexcept {
  // Compares live pointers, so any two dead handles, and a dead and a null handle, are equal.
  return A.Live() == B.Live();
}

// ---------------------------------------------------------------------------------------------
// TXmlNodeList

const TXmlNode& TXmlNodeList::operator[](int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FNodes[static_cast<std::size_t>(Index)];
}

TXmlNode TXmlNodeList::operator[](std::string_view Name) const {
  const int i = IndexOf(Name);
  return i < 0 ? TXmlNode() : FNodes[static_cast<std::size_t>(i)];
}

int TXmlNodeList::IndexOf(std::string_view Name) const noexcept {
  for (std::size_t i = 0; i < FNodes.size(); ++i) {
    // The first element with that name; a text node never matches, even for #text.
    if (FNodes[i].NodeType() == ntElement && FNodes[i].NodeName() == Name)
      return static_cast<int>(i);
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// TXmlDocument

TXmlDocument::TXmlDocument() : FData(std::make_shared<XmlDocumentData>()) {}
TXmlDocument::~TXmlDocument() = default;

void TXmlDocument::Clear() {
  // Handles from the old data keep it alive and remain live on that detached tree.
  FData = std::make_shared<XmlDocumentData>();
}

void TXmlDocument::LoadFromXML(std::string_view Text) {
  Load(Text, true);
}
void TXmlDocument::LoadFromBytes(std::string_view Bytes) {
  Load(Bytes, false);
}

void TXmlDocument::Load(std::string_view Text, bool Utf8Only) {
  // Cleared first, so a failed load leaves an empty document, not the previous one.
  Clear();
  if (Text.size() > MaxSize) {
    throw EXmlParseError("XML text too large: " + std::to_string(Text.size()) + " bytes (at most " +
                         std::to_string(MaxSize) + ")");
  }
  std::string sanitized;
  // Only LoadFromXML requires UTF-8; LoadFromBytes leaves the encoding to pugixml's detection.
  if (Utf8Only && !IsValidUTF8(Text)) {
    sanitized = SanitizeUTF8(Text);
    Text = sanitized;
  }
  // Comments and instructions are kept as nodes; whitespace-only text is not. The DOCTYPE
  // is parsed only so that it can be refused below: entities are never expanded. Fragment
  // mode keeps text outside the root, which a well-formed document must not have.
  const unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute |
                           pugi::parse_eol | pugi::parse_comments | pugi::parse_pi |
                           pugi::parse_doctype | pugi::parse_fragment;
  // FData receives this tree only after it passes every check below.
  auto data = std::make_shared<XmlDocumentData>();
  const pugi::xml_parse_result r = data->Doc.load_buffer(
      Text.data(), Text.size(), options, Utf8Only ? pugi::encoding_utf8 : pugi::encoding_auto);
  if (!r) {
    // The position is counted in Text, which is the sanitized copy when bytes were replaced.
    throw EXmlParseError(std::string("XML parse error: ") + r.description() + " at " +
                         PositionText(Text, r.offset));
  }
  int elements = 0;
  // Comments and instructions may stand beside the root; a DTD or stray text is refused.
  for (pugi::xml_node c : data->Doc.children()) {
    if (c.type() == pugi::node_doctype)
      throw EXmlParseError("XML parse error: a DTD is not allowed");
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      throw EXmlParseError("XML parse error: text outside the document element");
    }
    if (c.type() == pugi::node_element) ++elements;
  }
  if (elements != 1) {
    throw EXmlParseError(elements == 0 ? "XML parse error: no document element"
                                       : "XML parse error: more than one document element");
  }
  // Runs for both load paths, since the UTF-8 check above covers LoadFromXML only.
  SanitizeTree(data->Doc);
  FData = std::move(data);
}

std::string TXmlDocument::XML() const {
  std::string out;
  // Top-level comments, instructions and the root are written in order without separators.
  for (pugi::xml_node c : FData->Doc.children()) AppendNode(out, c);
  // One CRLF ends a non-empty document; an empty document gives an empty string.
  if (!out.empty()) out += "\r\n";
  return out;
}

TXmlNode TXmlDocument::DocumentNode() const noexcept {
  return TXmlNode(FData, FData->Doc.internal_object());
}

TXmlNode TXmlDocument::DocumentElement() const {
  const pugi::xml_node root = FData->Doc.document_element();
  return root ? TXmlNode(FData, root.internal_object()) : TXmlNode();
}

TXmlNode TXmlDocument::AddChild(std::string_view Name) {
  // A document holds at most one root element.
  if (FData->Doc.document_element())
    throw EInvalidOperation("The XML document already has a root element");
  if (Name.empty()) throw EArgumentException("An XML element needs a name");
  return TXmlNode(FData, FData->Doc.append_child(SanitizeUTF8(Name).c_str()).internal_object());
}

TXmlNodeList TXmlDocument::ChildNodes() const {
  return DocumentNode().ChildNodes();
}

std::vector<TXmlNode> TXmlDocument::SelectNodes(std::string_view Path) const {
  return DocumentNode().SelectNodes(Path);
}

}  // namespace nephora
