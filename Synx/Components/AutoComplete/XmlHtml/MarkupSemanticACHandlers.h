#pragma once
// The completion handlers of HTML and XML documents, the ones a document's completion manager
// knows (the HTML one also stands for the markup of PHP documents). Each works out the path of
// code parts at the caret and asks its context handlers (MarkupACHandlers.h) in a fixed order;
// the first exclusive one in context ends the walk. The HTML handler sends a caret in a script
// or style block of the page to the one context handler that closes that block.

#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ISemanticACHandler.h"
#include "Synx/Components/AutoComplete/SemanticACHandler.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class IHtmlACItemsKeeper;
class IParserComponent;
class ISemanticParserBase;

// What the HTML and XML handlers share: the context handlers, made at the first list when the
// item factory is the parser component's, and the comment test.
class CMarkupSemanticACHandler : public IACHandler, public CSemanticACHandler
{
public:
    explicit CMarkupSemanticACHandler(QM::SDK::IApplication* pApplication);
    ~CMarkupSemanticACHandler() override;
    CMarkupSemanticACHandler(const CMarkupSemanticACHandler&) = delete;
    CMarkupSemanticACHandler& operator=(const CMarkupSemanticACHandler&) = delete;

    // Entries of an attribute go on with its value.
    bool AcceptsItem(TACItem pItem) override;
    int GetPriority() override { return 0; }
    void CollectItemsAfterItem(TACItems& aOut, int x, int y, TACItem) override { CollectItems(aOut, x, y); }

protected:
    // Without an item factory the parser component's is taken at the first list.
    void InitMarkup(IACItemFactory* pFactory, CDefRegions* pRegions, std::shared_ptr<ISemanticParserBase> pSemantic,
                    ISynxDocument* pDocument);
    IParserComponent* ParserComponent() const;
    // Makes the context handlers when they are not there yet; false when it cannot.
    bool HasHandlers();
    virtual void CreateHandlers() = 0;
    bool IsInComment(int x, int y) const;
    // The semantic path of the document's markup language at the caret.
    CScopePath TreePath(int x, int y) const;
    // Each handler in order that is in context fills; an exclusive one ends the walk.
    static void FillInOrder(const std::vector<ISemanticACHandler*>& aHandlers, TACItems& aOut, const CScopePath& aPath,
                            int x, int y);
    static bool FillIfInContext(ISemanticACHandler* pHandler, TACItems& aOut, const CScopePath& aPath, int x, int y);
    ISemanticACHandler* Add(ISemanticACHandler* pHandler);

    std::shared_ptr<ISemanticParserBase> m_pSemantic;
    std::wstring m_sLanguage;
    std::vector<TSemanticACHandlerPtr> m_aOwned;
};

class CHtmlSemanticACHandler : public CMarkupSemanticACHandler
{
public:
    explicit CHtmlSemanticACHandler(QM::SDK::IApplication* pApplication);

    // pTables null: the code structure's HTML tables, taken at the first list.
    void Init(IACItemFactory* pFactory, CDefRegions* pRegions, std::shared_ptr<ISemanticParserBase> pSemantic,
              IHtmlACItemsKeeper* pTables, ISynxDocument* pDocument);

    bool IsTriggerChar(wchar_t& ch) override;
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(TACItems& aOut, int x, int y, wchar_t ch) override;
    void CollectItems(TACItems& aOut, int x, int y) override;
    std::wstring GetName() override { return L"CHtmlSemanticACHandler"; }

    // The path of code parts at the caret: the page's element tree there, then the parts of the
    // start tag typed before the caret that the tree has not caught up with.
    CScopePath CodeParts(int x, int y) const;

private:
    void CreateHandlers() override;
    // The name of the start tag the caret is typed in after its name and a blank (lower case),
    // and where its "<" is; false when the caret is in no such tag between limit and itself.
    bool TypedTagName(const QM::Base::CTextPoint& caret, const QM::Base::CTextPoint& limit, std::wstring& sTag,
                      QM::Base::CTextPoint& open) const;

    IHtmlACItemsKeeper* m_pTables = nullptr;
    // Set by IsInContext: the caret is in a script or style block of the page.
    bool m_bNonHtml = false;
    // In order: entities, new tag, attribute, attribute value, tag name, closing tag.
    std::vector<ISemanticACHandler*> m_aHandlers;
    ISemanticACHandler* m_pNonHtml = nullptr;
};

class CXmlSemanticACHandler : public CMarkupSemanticACHandler
{
public:
    explicit CXmlSemanticACHandler(QM::SDK::IApplication* pApplication);

    void Init(IACItemFactory* pFactory, CDefRegions* pRegions, std::shared_ptr<ISemanticParserBase> pSemantic,
              ISynxDocument* pDocument);

    bool IsTriggerChar(wchar_t& ch) override;
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(TACItems& aOut, int x, int y, wchar_t ch) override;
    void CollectItems(TACItems& aOut, int x, int y) override;
    std::wstring GetName() override { return L"CXmlSemanticACHandler"; }

private:
    void CreateHandlers() override;

    // In order: entities, new tag, attribute, tag name, closing tag.
    std::vector<ISemanticACHandler*> m_aHandlers;
};

} // namespace QM::SyntaxParser
