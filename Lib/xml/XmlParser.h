#pragma once
// A small document reader over libxml2: load a document from a file or from a
// string, then read the text or the markup of the nodes an XPath 1.0
// expression selects. Every failure is a QM::XML::CXmlError.
//
// Documents from outside are read without network access and without loading
// external DTDs or entities; internal entities expand within libxml2's limits.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;

namespace QM::XML
{

// The markup of the first child element named sName of the document element named sRoot (what
// "/sRoot/sName" selects first) in a document's bytes, cut from them as they stand instead of
// built as a document and written out again: for one element of a large project file. An empty
// string for a document without it. No answer (nullopt) where the bytes alone cannot give what
// LoadBytes and GetNodeXmlUtf8 would give an XML reader: a document that is not well-formed, is
// not in UTF-8, has a document type declaration (entities) or declares a namespace on its root.
// The element is cut where it stands in bytes (given by value: a file read for it is moved in and
// the element handed back in the same memory).
std::optional<std::string> CutChildElement(std::string bytes, std::string_view sRoot, std::string_view sName);

class CXmlParser
{
public:
    CXmlParser();
    ~CXmlParser();
    CXmlParser(const CXmlParser&) = delete;
    CXmlParser& operator=(const CXmlParser&) = delete;

    // isFile: source is a file path; otherwise source is the XML text itself.
    // Replaces any document loaded before (a failed load leaves none).
    void Load(const std::wstring& source, bool isFile);
    // The text itself, beyond libxml2's limit of 10 MB on a single text or attribute value (and
    // its depth limit): for a source whose size its own channel caps (the debugger's engine).
    void LoadLargeText(const std::wstring& text);
    // A document received as bytes (a download): its own declaration names the encoding.
    void LoadBytes(const std::string& bytes);
    // Fails with "Invalid File Path!!!" when the path does not exist; that
    // check comes first and leaves the loaded document in place.
    void LoadFile(const std::wstring& path);

    // First selected node: its text content (text) or its markup; empty when
    // nothing is selected. Relative expressions start at the root element.
    std::wstring GetNodeString(const std::wstring& xpath, bool text) const;
    std::wstring GetNodeText(const std::wstring& xpath) const;
    // Appends the text content or markup of every selected node, in document
    // order, after what out already holds.
    void GetNodeStrings(std::vector<std::wstring>& out, const std::wstring& xpath, bool text) const;
    // For every selected node, in document order, one row after what out holds: the text of
    // each field, a relative expression read from that node ("@path", "."), empty where the
    // field selects nothing.
    void GetNodeFields(std::vector<std::vector<std::wstring>>& out, const std::wstring& xpath,
                       const std::vector<std::wstring>& aFields) const;
    // The markup form of GetNodeString.
    std::wstring GetNodeXml(const std::wstring& xpath) const { return GetNodeString(xpath, false); }
    // The same markup in UTF-8, as libxml2 writes it (a large element without a wide copy).
    std::string GetNodeXmlUtf8(const std::wstring& xpath) const;

    // Parses the markup as a document of its own; when it parses, a deep copy of its root
    // element becomes the last child of every node the expression selects. False, with the
    // document unchanged, when the markup does not parse or nothing is selected.
    bool AddXmlToNodes(const std::wstring& xpath, const std::wstring& markup);
    // The same for markup already in UTF-8 (large markup is cheaper built that way).
    bool AddUtf8XmlToNodes(const std::wstring& xpath, const std::string& utf8Markup);
    // Removes every selected node (never the root element) with its subtree. True when the
    // selection could be made, also when it selected nothing.
    bool RemoveNodes(const std::wstring& xpath);
    // The document as UTF-8 text with an XML declaration.
    std::string ToBytes() const;
    // Writes the document to the file whole or not at all (a failed write leaves the old file
    // as it was); CXmlError on failure.
    void Save(const std::wstring& path) const;

private:
    _xmlDoc* m_pDoc = nullptr;
};

} // namespace QM::XML
