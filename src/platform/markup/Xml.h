#pragma once
// The XML document of the platform layer: parse a text into a tree of nodes, walk it by
// index or by name, build a tree and write it back as text.
//
// Reading rules, fixed for every caller:
// - whitespace-only text between elements is dropped at parse, so child positions count
//   only elements, non-blank text, CDATA sections, comments and processing instructions;
// - a document with a DTD (<!DOCTYPE ...>) is refused: no entity is ever declared, fetched
//   or expanded, and nothing is read from the network or the file system;
// - texts are UTF-8; invalid sequences become U+FFFD;
// - a text that is not a well-formed document raises EXmlParseError with the position, and
//   the document stays empty. Besides what the parser itself refuses, that is: a character
//   XML 1.0 does not allow (a control character, NUL included, raw or as a reference), an
//   entity other than the five predefined ones, an "&" that starts no reference, "--"
//   inside a comment and an attribute given twice.
//
// Writing: no XML declaration, no indentation; "&", "<" and ">" are escaped and a CR is
// written as "&#13;", so that CR LF inside a text reads back unchanged. Characters XML 1.0
// cannot hold are never written: text and attribute setters store U+FFFD in their place
// (one U+FFFD for each, a NUL too), as they do for invalid UTF-8.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/objects/Exceptions.h"

namespace nephora {

/// Raised when a text is not a well-formed XML document, or one this document refuses.
class EXmlParseError : public Exception {
 public:
  using Exception::Exception;
};

enum TXmlNodeType { ntNone, ntElement, ntText, ntCData, ntComment, ntProcessingInstr };

/// True for a character an XML 1.0 document may hold: tab, LF, CR, U+0020 to U+D7FF, U+E000
/// to U+FFFD and U+10000 to U+10FFFF.
bool XmlAllowsChar(char32_t c) noexcept;

namespace internal {

struct XmlDocumentData;

/// The number of references to a parsed tree: the base of its data.
struct XmlTreeCount {
  std::size_t Refs = 0;
};
void FreeXmlTree(XmlTreeCount* Tree) noexcept;

/// A counted reference to a parsed tree. The count is not atomic: a document and the handles
/// into it belong to one thread at a time, and walking a large reply copies many handles.
template <class TData>
class XmlTreeRef {
 public:
  XmlTreeRef() noexcept = default;
  explicit XmlTreeRef(XmlTreeCount* Tree) noexcept : FTree(Tree) {
    if (FTree) ++FTree->Refs;
  }
  XmlTreeRef(const XmlTreeRef& Other) noexcept : XmlTreeRef(Other.FTree) {}
  XmlTreeRef(XmlTreeRef&& Other) noexcept : FTree(std::exchange(Other.FTree, nullptr)) {}
  XmlTreeRef& operator=(XmlTreeRef Other) noexcept {
    std::swap(FTree, Other.FTree);
    return *this;
  }
  ~XmlTreeRef() {
    if (FTree && --FTree->Refs == 0) FreeXmlTree(FTree);
  }
  explicit operator bool() const noexcept { return FTree != nullptr; }
  std::size_t Refs() const noexcept { return FTree ? FTree->Refs : 0; }
  TData* operator->() const noexcept { return static_cast<TData*>(FTree); }
  TData& operator*() const noexcept { return *static_cast<TData*>(FTree); }

 private:
  XmlTreeCount* FTree = nullptr;
};

using XmlDocumentRef = XmlTreeRef<XmlDocumentData>;

}  // namespace internal

/// Text escaped for an element's content, as the document writes it ("&", "<", ">" and CR
/// as references; characters XML 1.0 cannot hold and invalid UTF-8 as U+FFFD): for bodies
/// that are built as text rather than as a document.
std::string XmlEscapeText(std::string_view Text);

class TXmlNodeList;

/// One attribute as written: qualified name, its parts, and the decoded value.
struct TXmlAttribute {
  std::string NodeName;
  std::string LocalName;
  std::string Prefix;
  std::string Value;
};

/// A handle to one node of a TXmlDocument. Handles are cheap to copy and keep the document's
/// tree alive, so a handle never dangles. A null handle (a named child that does not exist)
/// reads as an empty element: empty names and text, no children, no attributes; writing
/// through it raises EInvalidOperation. A handle to a node that SetText removed reads that
/// node as a detached one (its name, text and children as they were, no parent); handles to
/// the other nodes are untouched. Handles taken before a new load keep reading the old tree.
/// Handles count their tree's references without atomics: they stay on the thread of their
/// document, like the document itself.
class TXmlNode {
 public:
  TXmlNode() noexcept = default;

  bool IsNull() const noexcept;
  TXmlNodeType NodeType() const;
  /// The qualified name as written ("D:href"); "#text", "#cdata-section", "#comment" for
  /// those nodes, the target for a processing instruction.
  std::string NodeName() const;
  /// The name without its prefix ("href").
  std::string LocalName() const;
  /// The prefix before ":" ("D"), or "".
  std::string Prefix() const;
  /// The namespace URI bound to the element's prefix (or the default namespace) in scope.
  std::string NamespaceURI() const;

  /// The whole text content: every descendant text and CDATA section in document order,
  /// entities decoded, not trimmed. For a text, comment or instruction node, its value.
  std::string Text() const;
  /// Replaces the node's children by one text node holding Value (none when Value is
  /// empty); on a text, comment or instruction node, sets its value. Raises
  /// EArgumentException, changing nothing, for a comment with "--" or a trailing "-" and for
  /// an instruction with "?>".
  void SetText(std::string_view Value);

  bool HasChildNodes() const;
  /// The children in document order, taken at the time of the call. Take the list once when
  /// walking by index.
  TXmlNodeList ChildNodes() const;
  TXmlNode ParentNode() const;
  /// The first child element with the qualified name; a null handle when there is none.
  TXmlNode ChildNode(std::string_view Name) const;
  /// Appends a child element named Name and answers it. Raises EArgumentException when Name
  /// is not a qualified XML name (an XML name with at most one colon, inside).
  TXmlNode AddChild(std::string_view Name);

  std::vector<TXmlAttribute> Attributes() const;
  bool HasAttribute(std::string_view Name) const;
  /// The value of the attribute with the qualified name; "" when it is missing.
  std::string GetAttribute(std::string_view Name) const;
  /// Sets (or adds) the attribute; the name is checked as AddChild checks it.
  void SetAttribute(std::string_view Name, std::string_view Value);

  /// The elements that an XPath 1.0 expression (such as "/feed/entry") selects from this
  /// node. Names in the path are matched against qualified names as written. Raises
  /// EArgumentException for an expression that does not compile.
  std::vector<TXmlNode> SelectNodes(std::string_view Path) const;

  /// The node written as text (no trailing line break).
  std::string XML() const;

  friend bool operator==(const TXmlNode& A, const TXmlNode& B) noexcept;

 private:
  friend class TXmlDocument;
  TXmlNode(const internal::XmlDocumentRef& Doc, void* Node) noexcept;
  /// The node's record, after following it into the copy of a removed subtree.
  void* Live() const noexcept;
  void* Writable() const;

  internal::XmlDocumentRef FDoc;
  mutable void* FNode = nullptr;  // the parser's node record as of FGeneration
  mutable std::uint64_t FGeneration = 0;
};

/// The children of a node as they were when the list was taken.
class TXmlNodeList {
 public:
  TXmlNodeList() = default;
  explicit TXmlNodeList(std::vector<TXmlNode> Nodes) : FNodes(std::move(Nodes)) {}

  int Count() const noexcept { return static_cast<int>(FNodes.size()); }
  /// Raises EListError "List index out of bounds (i)" outside 0..Count()-1.
  const TXmlNode& operator[](int Index) const;
  /// The first element with the qualified name; a null handle when there is none.
  TXmlNode operator[](std::string_view Name) const;
  /// Position of the first element with the qualified name, or -1.
  int IndexOf(std::string_view Name) const noexcept;

  auto begin() const noexcept { return FNodes.begin(); }
  auto end() const noexcept { return FNodes.end(); }

 private:
  std::vector<TXmlNode> FNodes;
};

/// An XML document: one tree, replaced by every load. Not shared between threads. Nodes
/// handed out keep their tree alive after the document is reloaded or destroyed.
class TXmlDocument {
 public:
  TXmlDocument();
  ~TXmlDocument();
  TXmlDocument(const TXmlDocument&) = delete;
  TXmlDocument& operator=(const TXmlDocument&) = delete;

  /// Largest text a load accepts, in bytes; a longer one raises EXmlParseError.
  std::size_t MaxSize = std::size_t{512} << 20;

  /// Parses UTF-8 text (a byte-order mark is skipped; an encoding named by the declaration
  /// is not applied: the text is already decoded). On failure the document is left empty
  /// and EXmlParseError is raised.
  void LoadFromXML(std::string_view Text);
  /// Parses bytes in the encoding their byte-order mark or declaration names (UTF-8 when
  /// neither does): UTF-16 and UTF-32 by their byte-order mark or first bytes, any other
  /// encoding that the system's converter (iconv) knows by its name; a byte sequence the
  /// encoding does not define becomes U+FFFD. An encoding the converter does not know raises
  /// EXmlParseError.
  void LoadFromBytes(std::string_view Bytes);
  /// Empties the document.
  void Clear();

  /// The document as text followed by CR LF; "" for an empty document.
  std::string XML() const;

  /// The root element; a null handle for an empty document.
  TXmlNode DocumentElement() const;
  /// Creates the root element. Raises EInvalidOperation when the document has one and
  /// EArgumentException for a name AddChild refuses.
  TXmlNode AddChild(std::string_view Name);
  /// The top-level nodes: comments and instructions around the root, and the root.
  TXmlNodeList ChildNodes() const;
  /// As TXmlNode::SelectNodes, from the document.
  std::vector<TXmlNode> SelectNodes(std::string_view Path) const;

 private:
  TXmlNode DocumentNode() const noexcept;
  void Load(std::string_view Text, bool Decode);
  void Hold(internal::XmlDocumentRef Data) noexcept;

  internal::XmlDocumentRef FData;
};

}  // namespace nephora
