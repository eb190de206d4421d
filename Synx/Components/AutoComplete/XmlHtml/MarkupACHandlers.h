#pragma once
// The context handlers of markup completion: each recognises one place under the caret (a new
// tag after "<", a tag name being typed, an attribute name, an attribute value, a closing tag, a
// character entity, a closing tag inside a script or style block) and fills the list for it.
// The HTML ones take their names from the HTML element tables, the XML ones from the
// document's own element tree. They are asked by the HTML or XML completion handler with the
// path of code parts at the caret (outermost first): the document's element tree around the
// caret, and for HTML the parts of the start tag typed before it.
//
// Text around the caret is read from the application's active view; without one no handler is
// in context.

#include "Interface/SyntaxParser/ISemanticACHandler.h"

#include <set>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CACText;
class CDefRegions;
class IACItemFactory;
class IHtmlACItemsKeeper;
class IObjectInterpreter;
class ISynxDocument;

// The elements a tag entry writes as an empty element, and a path at the caret passes over to
// the element that can hold something: "option" is not among them (it holds its text and is
// written with its closing tag). Names compare in lower case.
const std::set<std::wstring>& CompletionVoidElements();

// How far back the context tests read: a name, an entity or the blanks before a caret are
// never longer, and a caret in the middle of a long text costs no more than this to test.
constexpr int kMarkupScanLimit = 1024;

class CXmlACHandler : public ISemanticACHandler
{
public:
    // sLanguage names the document's element tree ("HTML", "XML"); pApplication gives the
    // active view (may be null for handlers that read no text).
    CXmlACHandler(IACItemFactory* pFactory, CDefRegions* pRegions, std::wstring sLanguage, ISynxDocument* pDocument,
                  QM::SDK::IApplication* pApplication = nullptr);

    void Release() override { delete this; }
    bool IsExclusive() override { return true; }
    // A closing-tag entry for every part of the path that is not a closed element, the
    // innermost first.
    virtual void AddCloseTags(const CScopePath& aPath, CACItemList& aItems);

protected:
    // The closing tag a part asks for: "/" and the tag as written.
    static std::wstring CloseTagText(const SSemanticTreeNode& part);
    // Puts a closing-tag entry before the others.
    void InsertCloseTag(CACItemList& aItems, const std::wstring& sText);
    void AppendTag(CACItemList& aItems, const std::wstring& sName, bool bNonClosing);
    // Whether the first character before the caret that is no blank is "<", or "/" after one.
    bool FollowsTagOpen(int x, int y) const;
    // The distinct names of the document's element tree, in pre-order: of the nodes in the start
    // tags' name region, or the attribute names of the elements named sElement.
    std::vector<std::wstring> TreeTagNames() const;
    std::vector<std::wstring> TreeAttributeNames(const std::wstring& sElement) const;

    IACItemFactory* m_pFactory;
    CDefRegions* m_pRegions;
    std::wstring m_sLanguage;
    ISynxDocument* m_pDocument;
    QM::SDK::IApplication* m_pApplication;
};

// A new tag after "<": the closing tags of the open elements, then (HTML) the tags allowed
// there or (XML) the tag names the document uses.
class CXmlCodePartInTagHandler : public CXmlACHandler
{
public:
    using CXmlACHandler::CXmlACHandler;
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;
};

class CHtmlCodePartInTagHandler : public CXmlCodePartInTagHandler
{
public:
    CHtmlCodePartInTagHandler(IACItemFactory* pFactory, CDefRegions* pRegions, std::wstring sLanguage,
                              ISynxDocument* pDocument, QM::SDK::IApplication* pApplication,
                              IHtmlACItemsKeeper* pTables);
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

private:
    IHtmlACItemsKeeper* m_pTables;
};

// Inside a script or style block of a page: only the closing tag of that block.
class CNonHtmlCodePartInTagHandler : public CXmlCodePartInTagHandler
{
public:
    using CXmlCodePartInTagHandler::CXmlCodePartInTagHandler;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;
};

// A tag name being typed after "<".
class CXmlCodePartInTagNameHandler : public CXmlACHandler
{
public:
    using CXmlACHandler::CXmlACHandler;
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;
    // The closing tags of the elements around the one whose name is typed.
    void AddCloseTags(const CScopePath& aPath, CACItemList& aItems) override;
};

class CHtmlCodePartInTagNameHandler : public CXmlCodePartInTagNameHandler
{
public:
    CHtmlCodePartInTagNameHandler(IACItemFactory* pFactory, CDefRegions* pRegions, std::wstring sLanguage,
                                  ISynxDocument* pDocument, IHtmlACItemsKeeper* pTables);
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

private:
    IHtmlACItemsKeeper* m_pTables;
};

// An attribute name inside a start tag.
class CXmlCodePartInAttrHandler : public CXmlACHandler
{
public:
    using CXmlACHandler::CXmlACHandler;
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;
};

class CHtmlCodePartInAttrHandler : public CXmlCodePartInAttrHandler
{
public:
    CHtmlCodePartInAttrHandler(IACItemFactory* pFactory, CDefRegions* pRegions, std::wstring sLanguage,
                               ISynxDocument* pDocument, IHtmlACItemsKeeper* pTables);
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

private:
    IHtmlACItemsKeeper* m_pTables;
};

// An attribute's value: the table's values, a colour picker for colours, a file browser for
// links and sources.
class CHtmlCodePartInAttrValueHandler : public CXmlACHandler
{
public:
    CHtmlCodePartInAttrValueHandler(IACItemFactory* pFactory, CDefRegions* pRegions, std::wstring sLanguage,
                                    ISynxDocument* pDocument, QM::SDK::IApplication* pApplication,
                                    IHtmlACItemsKeeper* pTables);
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

private:
    // The class names the page's preview knows.
    void AddPreviewClasses(CACItemList& aItems);

    IHtmlACItemsKeeper* m_pTables;
};

// A closing tag after "</": the open elements around the caret, and the unclosed elements
// inside a closed one the caret stands before the end of.
class CXmlCodePartInCloseTagHandler : public CXmlACHandler
{
public:
    using CXmlACHandler::CXmlACHandler;
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;
    void AddCloseTags(const CScopePath& aPath, CACItemList& aItems) override;

private:
    // The caret of the last context test.
    int m_x = 0;
    int m_y = 0;
};

// A character entity after "&": the interpreter's list (HTML) or XML's five.
class CHtmlSpecSymbolsACHandler : public ISemanticACHandler
{
public:
    CHtmlSpecSymbolsACHandler(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory,
                              IObjectInterpreter* pInterpreter);
    void Release() override { delete this; }
    bool IsExclusive() override { return false; }
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

protected:
    QM::SDK::IApplication* m_pApplication;
    IACItemFactory* m_pFactory;

private:
    IObjectInterpreter* m_pInterpreter;
};

class CXmlSpecSymbolsACHandler : public CHtmlSpecSymbolsACHandler
{
public:
    CXmlSpecSymbolsACHandler(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory)
        : CHtmlSpecSymbolsACHandler(pApplication, pFactory, nullptr)
    {
    }
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;
};

// Whether, going back from (x, y) over word characters (at most kMarkupScanLimit), the first
// other character is ch, and (with chBefore not 0) the one before it chBefore.
bool WordFollows(const CACText& text, int x, int y, wchar_t ch, wchar_t chBefore = 0);

} // namespace QM::SyntaxParser
