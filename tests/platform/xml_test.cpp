/*
 * Tests how TXmlDocument loads, refuses, reads and writes XML. A load takes text or raw bytes. It
 * gives either a whole tree or an EXmlParseError, and a failed load leaves the document empty.
 * TXmlNode handles walk that tree by qualified name or index, and a node that is not found reads
 * as an empty null node. Setters check names and clean their values, so XML() always writes
 * compact, well-formed text that loads back to the same tree. Handles keep nodes readable after
 * they are removed and after the document itself is gone.
 */
#include "platform/markup/Xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nephora {
namespace {

// Collects the NodeName of each direct child in document order. Per the expected list below, a
// comment reads as "#comment" and an instruction as its target.
std::vector<std::string> ChildNames(const TXmlNode& Node) {
  std::vector<std::string> names;
  for (const TXmlNode& c : Node.ChildNodes()) names.push_back(c.NodeName());
  return names;
}

// Each bad text, including any DOCTYPE, must raise EXmlParseError with a message containing the
// given part. Refusing the DTD as a whole means entities are never declared, so none can be
// expanded.
TEST(XmlDocument, RefusesMalformedAndDtdDocuments) {
  struct Case {
    const char* name;
    std::string text;
    const char* messagePart;
  } const cases[] = {
      {"empty", "", "XML parse error"},
      {"unclosed", "<a><b></b>", "XML parse error"},
      {"mismatched", "<a></b>", "XML parse error"},
      {"two roots", "<a/><b/>", "more than one document element"},
      {"only text", "hello", "XML parse error"},
      {"text after root", "<a/>junk", "XML parse error"},
      {"bad attribute", "<a x=1/>", "XML parse error"},
      {"internal entity", "<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>", "DTD is not allowed"},
      {"external entity",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>\n"
       "<a>&xxe;</a>",
       "DTD is not allowed"},
      {"external dtd", "<!DOCTYPE a SYSTEM \"http://127.0.0.1:1/x.dtd\"><a/>",
       "DTD is not allowed"},
      {"entity expansion bomb",
       "<!DOCTYPE a [<!ENTITY a0 \"xx\"><!ENTITY a1 \"&a0;&a0;&a0;&a0;\">]><a>&a1;</a>",
       "DTD is not allowed"},
      // Not well formed, though the parser underneath would take them and change them.
      {"NUL reference", "<a>x&#0;y</a>", "a character that XML does not allow"},
      {"control reference", "<a>x&#x1;y</a>", "a character that XML does not allow"},
      {"surrogate reference", "<a>&#xD800;</a>", "a character that XML does not allow"},
      {"reference beyond unicode", "<a>&#x110000;</a>", "a character that XML does not allow"},
      {"reference to U+FFFF", "<a x='&#65535;'/>", "a character that XML does not allow"},
      {"raw NUL", std::string("<a>x\0y</a>", 9), "control character"},
      {"raw control", "<a>x\x01y</a>", "control character"},
      {"raw U+FFFE", "<a>x\xEF\xBF\xBEy</a>", "a character that XML does not allow"},
      {"undeclared entity", "<a>x&foo;y</a>", "undeclared entity"},
      {"undeclared entity in an attribute", "<a x=\"&nbsp;\"/>", "undeclared entity"},
      {"bare ampersand", "<a>Tom & Jerry</a>", "starts no reference"},
      {"reference without digits", "<a>&#x;</a>", "malformed character reference"},
      {"reference without semicolon", "<a>&#65</a>", "malformed character reference"},
      {"duplicate attribute", "<a><b x='1' y='2' x='3'/></a>", "an attribute given twice"},
      {"double hyphen in a comment", "<a><!-- a--b --></a>", "\"--\" inside a comment"},
      {"comment ending in a hyphen", "<a><!-- a ---></a>", "\"--\" inside a comment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TXmlDocument doc;
    // A valid tree is loaded first, so the checks after the catch show that a failed load discards
    // the earlier tree instead of keeping it.
    doc.LoadFromXML("<old/>");
    try {
      doc.LoadFromXML(c.text);
      // ADD_FAILURE rather than FAIL lets the emptiness checks below still run for this case.
      ADD_FAILURE() << "no exception";
    } catch (const EXmlParseError& e) {
      EXPECT_NE(e.Message().find(c.messagePart), std::string::npos) << e.Message();
    }
    // A failed load leaves the document empty, never half-read.
    EXPECT_TRUE(doc.DocumentElement().IsNull());
    // An empty document writes nothing at all, not even the line end that follows a root.
    EXPECT_EQ(doc.XML(), "");
  }
}

TEST(XmlDocument, ParseErrorNamesThePosition) {
  TXmlDocument doc;
  try {
    doc.LoadFromXML("<a>\n  <b>\n</a>");
    FAIL() << "no exception";
  } catch (const EXmlParseError& e) {
    EXPECT_NE(e.Message().find("line 3"), std::string::npos) << e.Message();
  }
}

// The one pass that checks references and characters must know where a "&" is not one.
TEST(XmlDocument, AmpersandsAndMarkupInsideOtherMarkupAreText) {
  // In CDATA, comments, instructions and quoted values, a "&" or ">" is plain text and must not be
  // checked as a reference.
  struct Case {
    const char* name;
    const char* text;
    const char* expected;  // the root's text
  } const cases[] = {
      {"cdata", "<a><![CDATA[a & b &foo; ]] > --]]></a>", "a & b &foo; ]] > --"},
      {"comment", "<a>1<!-- & &foo; - -->2</a>", "12"},
      {"instruction", "<a>1<?pi & ?>2</a>", "12"},
      {"quotes inside other quotes", "<a x='\"&amp;' y=\"'&lt;\">t</a>", "t"},
      {"a > in a value", "<a x=\"a>b\">&gt;</a>", ">"},
      {"predefined and numeric references",
       "<a>&amp;&lt;&gt;&quot;&apos;&#9;&#xA;&#x1F600;&#xFFFD;</a>",
       "&<>\"'\t\n\xF0\x9F\x98\x80\xEF\xBF\xBD"},
      {"empty comment", "<a>1<!---->2</a>", "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TXmlDocument doc;
    doc.LoadFromXML(c.text);
    EXPECT_EQ(doc.DocumentElement().Text(), c.expected);
  }
  TXmlDocument doc;
  // Each value decodes its references, and a quote of the other kind stays literal.
  doc.LoadFromXML("<a x='\"&amp;' y=\"'&lt;\"/>");
  EXPECT_EQ(doc.DocumentElement().GetAttribute("x"), "\"&");
  EXPECT_EQ(doc.DocumentElement().GetAttribute("y"), "'<");
}

TEST(XmlDocument, RefusesTextAboveTheSizeBound) {
  TXmlDocument doc;
  // The bound counts the text's bytes: "<a>0123456</a>" is 14 bytes and loads, while
  // "<a>01234567890</a>" is 18 bytes and is refused.
  doc.MaxSize = 16;
  EXPECT_NO_THROW(doc.LoadFromXML("<a>0123456</a>"));
  EXPECT_THROW(doc.LoadFromXML("<a>01234567890</a>"), EXmlParseError);
}

// The pretty form puts CRLF, LF and tab runs between nodes. Those whitespace-only texts are
// dropped, so both forms give the same five children in the same order.
TEST(XmlDocument, PrettyAndCompactDocumentsHaveTheSameChildren) {
  const std::string compact =
      "<?xml version=\"1.0\"?><r><!--note--><a>1</a><?pi data?><b><c/></b><d> </d></r>";
  const std::string pretty =
      "<?xml version=\"1.0\"?>\r\n<r>\r\n  <!--note-->\r\n  <a>1</a>\n\t<?pi data?>\n  <b>\n"
      "    <c/>\n  </b>\n  <d> </d>\n</r>\n";
  const std::vector<std::string> expected = {"#comment", "a", "pi", "b", "d"};
  for (const std::string& text : {compact, pretty}) {
    SCOPED_TRACE(text);
    TXmlDocument doc;
    doc.LoadFromXML(text);
    const TXmlNode root = doc.DocumentElement();
    EXPECT_EQ(ChildNames(root), expected);
    const TXmlNodeList kids = root.ChildNodes();
    // Index 0 is the comment and index 2 the instruction; Text gives the content of each, without
    // delimiters or target.
    EXPECT_EQ(kids[0].NodeType(), ntComment);
    EXPECT_EQ(kids[0].Text(), "note");
    EXPECT_EQ(kids[2].NodeType(), ntProcessingInstr);
    EXPECT_EQ(kids[2].Text(), "data");
    EXPECT_EQ(ChildNames(kids[3]), std::vector<std::string>{"c"});
    // A whitespace-only text is dropped: the element reads empty and has no children.
    EXPECT_FALSE(kids[4].HasChildNodes());
    EXPECT_EQ(kids[4].Text(), "");
  }
}

// NodeName keeps the prefix as written. LocalName and NamespaceURI stay the same whichever prefix
// is used, or when the namespace is the default one.
TEST(XmlDocument, PrefixedAndDefaultNamespaceElementsShareLocalNames) {
  struct Case {
    const char* name;
    const char* text;
    const char* rootName;
    const char* prefix;
    const char* childName;
  } const cases[] = {
      {"prefixed",
       "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/x</D:href></D:response>"
       "</D:multistatus>",
       "D:multistatus", "D", "D:response"},
      {"other prefix",
       "<lp1:multistatus xmlns:lp1=\"DAV:\"><lp1:response><lp1:href>/x</lp1:href>"
       "</lp1:response></lp1:multistatus>",
       "lp1:multistatus", "lp1", "lp1:response"},
      {"default namespace",
       "<multistatus xmlns=\"DAV:\"><response><href>/x</href></response>"
       "</multistatus>",
       "multistatus", "", "response"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TXmlDocument doc;
    doc.LoadFromXML(c.text);
    const TXmlNode root = doc.DocumentElement();
    EXPECT_EQ(root.NodeName(), c.rootName);
    EXPECT_EQ(root.LocalName(), "multistatus");
    EXPECT_EQ(root.Prefix(), c.prefix);
    EXPECT_EQ(root.NamespaceURI(), "DAV:");
    const TXmlNode response = root.ChildNodes()[0];
    EXPECT_EQ(response.NodeName(), c.childName);
    EXPECT_EQ(response.LocalName(), "response");
    EXPECT_EQ(response.NamespaceURI(), "DAV:");
    EXPECT_EQ(response.ChildNodes()[0].LocalName(), "href");
    EXPECT_EQ(response.ChildNodes()[0].Text(), "/x");
  }
}

// A default declaration on b overrides the one on a for b only; y, a sibling of b, still gets the
// outer URI. ChildNode matches the prefixed name "c:x" as written.
TEST(XmlDocument, NamespaceUriFollowsTheNearestDeclaration) {
  TXmlDocument doc;
  doc.LoadFromXML(
      "<a xmlns=\"urn:outer\" xmlns:c=\"urn:c\"><b xmlns=\"urn:inner\"><c:x/></b><y/></a>");
  const TXmlNode a = doc.DocumentElement();
  EXPECT_EQ(a.ChildNode("b").NamespaceURI(), "urn:inner");
  EXPECT_EQ(a.ChildNode("b").ChildNode("c:x").NamespaceURI(), "urn:c");
  EXPECT_EQ(a.ChildNode("y").NamespaceURI(), "urn:outer");
}

// Text joins every descendant text and CDATA section in order, decodes references, leaves out
// comments and trims nothing. CRLF and a lone CR in the raw text become LF, but a CR given as
// &#13; survives.
TEST(XmlDocument, TextIsTheWholeDecodedUntrimmedContent) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  } const cases[] = {
      {"nested and cdata", "<a> x <b>&amp;y<c>&lt;</c></b><![CDATA[<z>&amp;]]> t </a>",
       " x &y<<z>&amp; t "},
      {"character references", "<a>&#65;&#x42;&quot;&apos;&gt;</a>", "AB\"'>"},
      {"comment excluded", "<a>1<!--no-->2</a>", "12"},
      {"line ends normalised", "<a>l1\r\nl2\rl3</a>", "l1\nl2\nl3"},
      {"escaped CR kept", "<a>l1&#13;\nl2</a>", "l1\r\nl2"},
      {"empty", "<a></a>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TXmlDocument doc;
    doc.LoadFromXML(c.text);
    EXPECT_EQ(doc.DocumentElement().Text(), c.expected);
  }
}

TEST(XmlDocument, MissingChildReadsAsEmptyElement) {
  TXmlDocument doc;
  doc.LoadFromXML("<r><D:propstat><D:prop/></D:propstat></r>");
  const TXmlNode r = doc.DocumentElement();
  const TXmlNode missing =
      r.ChildNodes()["D:propstat"].ChildNodes()["D:prop"].ChildNodes()["D:getetag"];
  EXPECT_TRUE(missing.IsNull());
  EXPECT_EQ(missing.Text(), "");
  EXPECT_EQ(missing.NodeName(), "");
  EXPECT_FALSE(missing.HasChildNodes());
  EXPECT_EQ(missing.ChildNodes().Count(), 0);
  // Every read on a null node gives an empty result, and ChildNode on it gives another null node.
  EXPECT_EQ(missing.ChildNode("x").ChildNode("y").Text(), "");
  EXPECT_EQ(missing.GetAttribute("a"), "");
  EXPECT_TRUE(missing.Attributes().empty());
  EXPECT_EQ(missing.XML(), "");
  // A name matches the qualified name exactly, prefix and letter case included.
  EXPECT_TRUE(r.ChildNode("propstat").IsNull());
  EXPECT_TRUE(r.ChildNode("d:propstat").IsNull());
  EXPECT_FALSE(r.ChildNode("D:propstat").IsNull());
  // Writing through a missing node is an error, not a silent loss.
  TXmlNode m = missing;
  // A write through a null node throws EInvalidOperation rather than being dropped.
  EXPECT_THROW(m.SetText("x"), EInvalidOperation);
  EXPECT_THROW(m.AddChild("x"), EInvalidOperation);
  // A numeric index outside 0..Count-1 throws EListError, unlike a name lookup, which returns a
  // null node.
  EXPECT_THROW(r.ChildNodes()[5], EListError);
  EXPECT_THROW(r.ChildNodes()[-1], EListError);
}

// Attributes come back in document order with decoded values. HasAttribute, like ChildNode, needs
// the qualified name.
TEST(XmlDocument, AttributesKeepNamesAndDecodedValues) {
  TXmlDocument doc;
  doc.LoadFromXML("<r xmlns:gd=\"urn:gd\"><gd:email rel='a&amp;b' gd:etag=\"&quot;x&quot;\"/></r>");
  const TXmlNode e = doc.DocumentElement().ChildNode("gd:email");
  const std::vector<TXmlAttribute> attrs = e.Attributes();
  ASSERT_EQ(attrs.size(), 2u);
  EXPECT_EQ(attrs[0].NodeName, "rel");
  EXPECT_EQ(attrs[0].Value, "a&b");
  EXPECT_EQ(attrs[1].NodeName, "gd:etag");
  EXPECT_EQ(attrs[1].LocalName, "etag");
  EXPECT_EQ(attrs[1].Prefix, "gd");
  EXPECT_EQ(attrs[1].Value, "\"x\"");
  EXPECT_TRUE(e.HasAttribute("gd:etag"));
  EXPECT_FALSE(e.HasAttribute("etag"));
  EXPECT_EQ(e.GetAttribute("rel"), "a&b");
}

TEST(XmlDocument, SelectNodesByPath) {
  TXmlDocument doc;
  doc.LoadFromXML("<feed><entry><id>1</id></entry><x/><entry><id>2</id></entry></feed>");
  // The path starts at the root element's name and returns every match in document order.
  const std::vector<TXmlNode> entries = doc.SelectNodes("/feed/entry");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].ChildNode("id").Text(), "2");
  // "/entry" finds nothing because the path's first step must match the root element, and entry is
  // not the root.
  EXPECT_TRUE(doc.SelectNodes("/entry").empty());
  EXPECT_THROW(doc.SelectNodes("/feed/["), EArgumentException);
}

// Output is compact, with no whitespace between elements and one CRLF after the root. A CR is
// written as &#13; so the load's line-end rule cannot change it. A whitespace-only text is written
// as references so the load does not drop it, and an empty text gives a self-closing tag.
TEST(XmlDocument, WritesCompactEscapedTextThatReadsBack) {
  TXmlDocument doc;
  TXmlNode root = doc.AddChild("root");
  root.AddChild("a").SetText("x & <y> \"q\" 'z'\r\nline2\r\n");
  root.AddChild("empty").SetText("");
  root.AddChild("blank").SetText(" \t");
  // A control character is stored as the replacement bytes, as the expected text below shows.
  root.AddChild("ctl").SetText(
      "a\x01"
      "b");
  TXmlNode withAttr = root.AddChild("b");
  withAttr.SetAttribute("k", "v\"&<\r\n\t");
  withAttr.AddChild("c").SetText("é");
  // A document holds a single root, so a second AddChild on the document is refused.
  EXPECT_THROW(doc.AddChild("second"), EInvalidOperation);

  const std::string expected =
      "<root><a>x &amp; &lt;y&gt; \"q\" 'z'&#13;\nline2&#13;\n</a><empty/>"
      "<blank>&#32;&#9;</blank><ctl>a\xEF\xBF\xBD"
      "b</ctl>"
      "<b k=\"v&quot;&amp;&lt;&#13;&#10;&#9;\"><c>é</c></b></root>\r\n";
  EXPECT_EQ(doc.XML(), expected);
  // A node's own XML() has no trailing line end; only the document's XML() adds CRLF.
  EXPECT_EQ(root.ChildNode("b").XML(), "<b k=\"v&quot;&amp;&lt;&#13;&#10;&#9;\"><c>é</c></b>");

  TXmlDocument back;
  back.LoadFromXML(doc.XML());
  const TXmlNode r = back.DocumentElement();
  EXPECT_EQ(r.ChildNode("a").Text(), "x & <y> \"q\" 'z'\r\nline2\r\n");
  EXPECT_EQ(r.ChildNode("empty").Text(), "");
  EXPECT_EQ(r.ChildNode("blank").Text(), " \t");
  EXPECT_EQ(r.ChildNode("ctl").Text(),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(r.ChildNode("b").GetAttribute("k"), "v\"&<\r\n\t");
  // Writing a tree, loading it and writing it again gives the same text.
  EXPECT_EQ(back.XML(), expected);
}

TEST(XmlDocument, WritesCommentsInstructionsAndCData) {
  TXmlDocument doc;
  doc.LoadFromXML("<?xml version=\"1.0\"?><!--top--><r><?t v?><![CDATA[a]]>b]]></r>");
  // The XML declaration is not written back. The "]]>" in plain text is written with its ">" as
  // &gt;.
  EXPECT_EQ(doc.XML(), "<!--top--><r><?t v?><![CDATA[a]]>b]]&gt;</r>\r\n");
  TXmlDocument split;
  // The two sections split "]]>" between them, and Text joins them back together.
  split.LoadFromXML("<r><![CDATA[x]]]]><![CDATA[>y]]></r>");
  EXPECT_EQ(split.DocumentElement().Text(), "x]]>y");
  TXmlDocument back;
  back.LoadFromXML(split.XML());
  EXPECT_EQ(back.DocumentElement().Text(), "x]]>y");
}

// LoadFromXML takes its string as UTF-8 and ignores any declared encoding. LoadFromBytes decodes
// by a byte-order mark, by the byte pattern of UTF-16, or by the declaration, in that order.
// Invalid sequences become the replacement bytes.
TEST(XmlDocument, DecodesTextsAndReplacesInvalidUtf8) {
  struct Case {
    const char* name;
    bool bytes;
    std::string input;
    std::string expected;
  } const cases[] = {
      {"utf-8 bom", false, "\xEF\xBB\xBF<a>\xC3\xA9</a>", "\xC3\xA9"},
      {"invalid utf-8", false, "<a>x\xFFy</a>", "x\xEF\xBF\xBDy"},
      {"declared encoding ignored for text", false,
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>", "\xC3\xA9"},
      {"declared latin-1 bytes", true, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>",
       "\xC3\xA9"},
      {"utf-16 bytes with bom", true, std::string("\xFF\xFE<\0a\0>\0\xE9\0<\0/\0a\0>\0", 18),
       "\xC3\xA9"},
      {"utf-16 big-endian bytes without bom", true,
       std::string("\0<\0a\0>\x20\xAC\0<\0/\0a\0>", 16), "\xE2\x82\xAC"},
      {"utf-16 with a lone surrogate", true,
       std::string("\xFF\xFE<\0a\0>\0\x00\xD8x\0<\0/\0a\0>\0", 20), "\xEF\xBF\xBDx"},
      {"declared windows-1252 bytes", true,
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80 \x93q\x94 \xE9</a>",
       "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC3\xA9"},
      {"byte windows-1252 leaves undefined", true,
       "<?xml version='1.0' encoding='cp1252'?><a>x\x81y</a>", "x\xEF\xBF\xBDy"},
      {"declared iso-8859-15 bytes", true,
       "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><a>\xA4</a>", "\xE2\x82\xAC"},
      {"declared koi8-r bytes", true, "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a>\xC1</a>",
       "\xD0\xB0"},
      {"utf-8 bom wins over a declaration", true,
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\xE2\x82\xAC</a>",
       "\xE2\x82\xAC"},
      {"8-bit text declared utf-16 reads as utf-8", true,
       "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>\xC3\xA9</a>", "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TXmlDocument doc;
    if (c.bytes) {
      doc.LoadFromBytes(c.input);
    } else {
      doc.LoadFromXML(c.input);
    }
    EXPECT_EQ(doc.DocumentElement().Text(), c.expected);
  }
}

// A name the decoder does not know, a converter option suffix, a trailing space or an empty name
// all fail the load. The earlier "<old/>" tree is dropped as well.
TEST(XmlDocument, RefusesAnEncodingItCannotDecode) {
  // Options of the converter ("//IGNORE") are not encoding names.
  for (const char* name : {"x-no-such-set", "ISO-8859-1//IGNORE", "UTF-8 ", ""}) {
    SCOPED_TRACE(name);
    TXmlDocument doc;
    doc.LoadFromXML("<old/>");
    EXPECT_THROW(
        doc.LoadFromBytes("<?xml version=\"1.0\" encoding=\"" + std::string(name) + "\"?><a/>"),
        EXmlParseError);
    EXPECT_TRUE(doc.DocumentElement().IsNull());
  }
}

// Setters keep tab, CR, LF and the other characters XML allows. Each character XML cannot hold,
// and each invalid byte, becomes one replacement sequence, so a bad value is stored changed rather
// than refused.
TEST(XmlDocument, SettersKeepOnlyWhatXmlCanHold) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string value;
    std::string stored;
  } const cases[] = {
      {"embedded NUL", std::string("ab\0cd", 5), "ab" + replacement + "cd"},
      {"control characters",
       "a\x01\x08\x0B\x0C\x1F"
       "b",
       "a" + replacement + replacement + replacement + replacement + replacement + "b"},
      {"U+FFFE and U+FFFF", "a\xEF\xBF\xBE\xEF\xBF\xBF", "a" + replacement + replacement},
      {"invalid utf-8", "a\xFF", "a" + replacement},
      {"allowed controls kept", "\t\r\n\x7F\xC2\x85", "\t\r\n\x7F\xC2\x85"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TXmlDocument doc;
    TXmlNode root = doc.AddChild("r");
    root.SetAttribute("k", c.value);
    root.AddChild("t").SetText(c.value);
    EXPECT_EQ(root.GetAttribute("k"), c.stored);
    EXPECT_EQ(root.ChildNode("t").Text(), c.stored);
    // What is written is well formed: it loads again, the same.
    const std::string xml = doc.XML();
    TXmlDocument back;
    // ASSERT stops this case if the written text fails to load, before the missing root is read.
    ASSERT_NO_THROW(back.LoadFromXML(xml)) << xml;
    EXPECT_EQ(back.DocumentElement().GetAttribute("k"), c.stored);
    EXPECT_EQ(back.DocumentElement().ChildNode("t").Text(), c.stored);
  }
}

// Each bad name is refused with EArgumentException by AddChild on the document or a node and by
// SetAttribute. The written text stays exactly as it was, so a rejected call changes nothing.
TEST(XmlDocument, RefusesNamesAndMarkupThatWouldBreakTheDocument) {
  const char* const badNames[] = {
      "", "a b><evil/", "1a", "-a", "a:", ":a", "a:b:c", "a:1", "a\x01", "a\xFF", "a>", "a=\"x\"",
  };
  for (const char* name : badNames) {
    SCOPED_TRACE(name);
    TXmlDocument empty;
    EXPECT_THROW(empty.AddChild(name), EArgumentException);
    EXPECT_EQ(empty.XML(), "");
    TXmlDocument doc;
    TXmlNode root = doc.AddChild("r");
    const std::string before = doc.XML();
    EXPECT_THROW(root.AddChild(name), EArgumentException);
    EXPECT_THROW(root.SetAttribute(name, "v"), EArgumentException);
    EXPECT_EQ(doc.XML(), before);
  }
  TXmlDocument doc;
  // Prefixed names, namespace and xml: attributes, a leading underscore, and non-ASCII letters
  // with digits, hyphen and dot after the first character are all accepted. Attributes are written
  // in the order they were set.
  TXmlNode root = doc.AddChild("D:multistatus");
  root.SetAttribute("xmlns:D", "DAV:");
  root.AddChild("_x").AddChild("\xC3\xA9l\xC3\xA9ment-1.b");
  root.SetAttribute("xml:lang", "de");
  EXPECT_EQ(doc.XML(),
            "<D:multistatus xmlns:D=\"DAV:\" xml:lang=\"de\"><_x><\xC3\xA9l\xC3\xA9ment-1.b/></_x>"
            "</D:multistatus>\r\n");

  // Loading replaces the tree built with AddChild.
  doc.LoadFromXML("<r><!--c--><?pi v?></r>");
  const std::string before = doc.XML();
  TXmlNode comment = doc.DocumentElement().ChildNodes()[0];
  TXmlNode pi = doc.DocumentElement().ChildNodes()[1];
  // Comment text containing "--" or ending in "-" could not be written as a comment, so it is
  // refused, as is instruction text containing "?>".
  for (const char* text : {"a--b", "a-", "--"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(comment.SetText(text), EArgumentException);
  }
  EXPECT_THROW(pi.SetText("x?>y"), EArgumentException);
  EXPECT_EQ(doc.XML(), before);
  comment.SetText("a - b");
  pi.SetText("x ? > y");
  // Spaced-out forms of the same characters are accepted and written as given.
  EXPECT_EQ(doc.XML(), "<r><!--a - b--><?pi x ? > y?></r>\r\n");
}

// A handle keeps its node alive. The node stays readable after it is removed from the tree, and
// after the document is reloaded and then destroyed.
TEST(XmlDocument, HandlesNeverDangle) {
  TXmlNode kept;
  TXmlNode removed;
  TXmlNode removedDeep;
  {
    TXmlDocument doc;
    doc.LoadFromXML("<r><a>1</a><b><c x='y'>2<d>3</d></c><e/></b></r>");
    const TXmlNode root = doc.DocumentElement();
    kept = root.ChildNode("a");
    removed = root.ChildNode("b").ChildNode("c");
    removedDeep = removed.ChildNode("d");
    const TXmlNode removedAgain = root.ChildNode("b").ChildNode("c");
    TXmlNode b = root.ChildNode("b");
    // SetText replaces all of b's children, so c with its child d and e are detached.
    b.SetText("new");  // removes c and e
    EXPECT_EQ(b.Text(), "new");
    EXPECT_EQ(doc.XML(), "<r><a>1</a><b>new</b></r>\r\n");
    // Handles to the other nodes, the root included, still read them.
    EXPECT_EQ(root.NodeName(), "r");
    EXPECT_EQ(kept.Text(), "1");
    EXPECT_EQ(kept.ParentNode(), root);
    // A removed node reads as it was, detached from the document.
    EXPECT_FALSE(removed.IsNull());
    EXPECT_EQ(removed.NodeName(), "c");
    EXPECT_EQ(removed.Text(), "23");
    EXPECT_EQ(removed.GetAttribute("x"), "y");
    EXPECT_TRUE(removed.ParentNode().IsNull());
    // Two handles fetched separately for the same node compare equal.
    EXPECT_EQ(removed, removedAgain);
    EXPECT_EQ(removedDeep.Text(), "3");
    EXPECT_EQ(removedDeep.ParentNode(), removed);
    // A detached node can be changed; the document does not see it.
    removed.SetText("x");
    EXPECT_EQ(removed.XML(), "<c x=\"y\">x</c>");
    EXPECT_EQ(removedDeep.Text(), "3");
    EXPECT_TRUE(removedDeep.ParentNode().IsNull());
    EXPECT_EQ(doc.XML(), "<r><a>1</a><b>new</b></r>\r\n");
    // Reloading swaps in a new tree; the handles above still hold the old one.
    doc.LoadFromXML("<other/>");
  }
  // The old tree outlives its document while a handle holds it.
  EXPECT_EQ(kept.Text(), "1");
  EXPECT_EQ(kept.ParentNode().NodeName(), "r");
  EXPECT_EQ(removed.Text(), "x");
}

// Nodes made after a removal may take the freed records: old handles must not see them.
TEST(XmlDocument, HandlesToRemovedNodesDoNotSeeNodesMadeLater) {
  // Each round adds a child and removes it, then makes and removes 20 new nodes of the same text
  // size. Every handle to an earlier removed child must still report its own name.
  TXmlDocument doc;
  TXmlNode root = doc.AddChild("r");
  std::vector<TXmlNode> old;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    TXmlNode child = root.AddChild("old" + std::to_string(round));
    child.SetText(std::string(64, 'o'));
    old.push_back(child);
    root.SetText("");  // removes the child
    for (int i = 0; i < 20; ++i) root.AddChild("new").SetText(std::string(64, 'n'));
    root.SetText("");
    for (int i = 0; i <= round; ++i)
      ASSERT_EQ(old[static_cast<std::size_t>(i)].NodeName(), "old" + std::to_string(i));
  }
  // After all rounds the root is empty, so it is written as a self-closing tag.
  EXPECT_EQ(doc.XML(), "<r/>\r\n");
}

// 100000 nested levels must load, give their text and write out again without deep recursion. The
// written text equals the input plus CRLF because the compact writer adds no whitespace.
TEST(XmlDocument, DeepNestingNeitherCrashesNorRecurses) {
  const int depth = 100000;
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a>";
  text += "x";
  for (int i = 0; i < depth; ++i) text += "</a>";
  TXmlDocument doc;
  doc.LoadFromXML(text);
  EXPECT_EQ(doc.DocumentElement().Text(), "x");
  EXPECT_EQ(doc.XML(), text + "\r\n");
}

}  // namespace
}  // namespace nephora
