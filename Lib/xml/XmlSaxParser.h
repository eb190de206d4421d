#pragma once
// The program's one event reader of XML: start and end tags go, with their
// depth, names and attributes, to a stack of element handlers; text, comments
// and everything else are passed over. For large tables and caches that are
// read once into structures of their own, where a document tree would only be
// built to be thrown away.
//
// The same rules as the document reader hold for outside input: no network,
// no external DTD or entities, libxml2's own limits.

#include "Interface/Base/Exception.h"
#include "Interface/Base/IBase.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QM::XML
{

// What a handler hears of one element.
struct SXmlElement
{
    // 1 for the document element.
    int m_nDepth = 0;
    // The local name, cut to 199 characters.
    std::wstring m_sName;
    // (local name cut to 199 characters, value) in document order; attributes
    // without a name are left out. End-of-element records have none.
    std::vector<std::pair<std::wstring, std::wstring>> m_aAttributes;

    // For a handler that takes values in UTF-8 (TakesUtf8Values): each
    // attribute's value as the document holds it, for AppendAttributeValue,
    // beside an empty wide value. The bytes live for the call.
    std::vector<std::string_view> m_aUtf8Values;

    // The value of the first attribute of exactly this name (case-sensitive);
    // empty when there is none, and for an empty name.
    const std::wstring& GetAttribute(std::wstring_view sName) const;
    // The same for a handler that takes values in UTF-8.
    std::string_view GetUtf8Attribute(std::wstring_view sName) const;
};

// Appends the text of an attribute value handed on in UTF-8.
void AppendAttributeValue(std::string_view sUtf8, std::wstring& sOut);
// Appends the text of an attribute value as a document holds it between its quotes (in UTF-8,
// its references unread), read as a conforming reader reads it in a document without a DTD:
// the five predefined entities and character references decoded, white space written as it
// is read as blanks (a line break of CR LF as one). False for a value that is not well-formed
// (a "<", an "&" that starts no such reference, bytes that are no UTF-8, a character XML does
// not carry); sOut then holds what came before the fault.
bool AppendRawAttributeValue(std::string_view sRaw, std::wstring& sOut);

class IXmlElementHandler : public QM::Base::IBase
{
public:
    // The handler that hears the element's children; null: this one.
    virtual IXmlElementHandler* OnElementStart(const SXmlElement& element) = 0;
    virtual void OnElementEnd(const SXmlElement& element) = 0;
    // True for a handler that would rather hear attribute values as the
    // document's UTF-8 (SXmlElement::m_aUtf8Values) and decode only those it
    // keeps, perhaps elsewhere: a reader of a large cache hands its texts on
    // to another thread without making them wide first.
    virtual bool TakesUtf8Values() const { return false; }

    void Release() override { delete this; }
};

// Keeps the depth and the stack of handlers while a document is read; the
// bottom of the stack is the handler given to the parse.
class CXmlSaxDispatcher
{
public:
    explicit CXmlSaxDispatcher(IXmlElementHandler* pHandler) : m_aHandlers{pHandler} {}

    void StartElement(SXmlElement& element);
    // The handler that hears the next element.
    IXmlElementHandler* GetCurrent() const { return m_aHandlers.back(); }
    void EndElement(SXmlElement& element);
    int GetDepth() const { return m_nDepth; }

private:
    int m_nDepth = 0;
    std::vector<IXmlElementHandler*> m_aHandlers;
};

namespace Detail
{
// Both readers' check of the handler they are given. Not the checked-call macro: that counts
// through the logger, and the language library, which reads its files through these readers,
// links no deliverable.
inline void CheckHandler(IXmlElementHandler* pHandler, int nLine, const char* szFile)
{
    if (!QM::Base::IsAlive(pHandler))
        throw QM::Base::CAccessViolation(nLine, szFile);
}
// The names last decoded into a record, as the reader handed them on (the
// element's and each attribute place's), while the reader keeps them.
struct SNameCache
{
    const unsigned char* pElement = nullptr;
    std::vector<const unsigned char*> aAttributes;
};
// The record of a start tag from libxml2's SAX2 form: the local name and
// nAttributes groups of five (local name, prefix, URI, value, end of value).
// With pNames, a name given as the pointer it was given as last time at its
// place is taken as the one decoded then: the reader interns names, so that
// the same pointer is the same name for as long as one document is read.
// bUtf8Values: the values go to m_aUtf8Values, the wide ones stay empty.
void FillElement(const unsigned char* pName, int nAttributes, const unsigned char** aAttributes,
                 SXmlElement& element, SNameCache* pNames = nullptr, bool bUtf8Values = false);

// XML 1.0's Char production.
bool IsXmlCodePoint(std::uint32_t c);
// The character of the UTF-8 sequence at sBytes[nAt] (a lead byte of 0x80 or more), moving nAt
// past it; 0 for a sequence that is no shortest form of a character.
std::uint32_t ReadXmlUtf8(std::string_view sBytes, std::size_t& nAt);
// The character of the reference that starts at sRaw[nAt] ("&"), moving nAt past its ";"; 0
// for anything that is no predefined entity or character reference of a character XML carries.
std::uint32_t ReadXmlReference(std::string_view sRaw, std::size_t& nAt);
} // namespace Detail

class CXmlSaxParser
{
public:
    // Reads the text itself (bText) or the file it names, calling the handler
    // for every element. A file that cannot be read or a document that is not
    // well-formed throws CXmlError: the reader's description of the fault,
    // " \r\nFILE: " and the source. Elements before the fault have been
    // handled. An exception of a handler ends the read and leaves this call.
    // bLargeText lifts libxml2's limit of 10 MB on a single text or attribute value (and its
    // depth limit), for a source whose size its own channel caps.
    static void Parse(const std::wstring& sSource, bool bText, IXmlElementHandler* pHandler,
                      bool bLargeText = false);
};

} // namespace QM::XML
