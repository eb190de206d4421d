#pragma once
// The JavaScript completion handler of a parser document (a script, or the script islands of a
// page): the one the document's completion manager knows. It applies in JavaScript outside
// comments and asks its four context handlers in their fixed order, stopping after an exclusive
// one that filled.

#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ISemanticACHandler.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CDefRegions;
class CJSObjectItemsKeeper;
class CJSSemanticParser;
class IACItemFactory;
class ICodeStructure;
class IParserComponent;
class IReader;
class ISynxDocument;

class CJSSemanticACHandler : public IACHandler
{
public:
    // Without an item factory the handler takes the parser component's at the first list.
    CJSSemanticACHandler(ICodeStructure* pCodeStructure, IACItemFactory* pFactory, CDefRegions* pRegions,
                         QM::SDK::IApplication* pApplication);
    ~CJSSemanticACHandler() override;
    CJSSemanticACHandler(const CJSSemanticACHandler&) = delete;
    CJSSemanticACHandler& operator=(const CJSSemanticACHandler&) = delete;

    // Once, after construction: the document's reader, its JavaScript parser and object-items
    // keeper, and the document itself (which owns the handler).
    void Attach(std::shared_ptr<IReader> pReader, std::shared_ptr<CJSSemanticParser> pSemantic,
                std::shared_ptr<CJSObjectItemsKeeper> pObjectItems, ISynxDocument* pDocument);

    // "." and every word character.
    bool IsTriggerChar(wchar_t& ch) override;
    bool AcceptsItem(TACItem) override { return false; }
    int GetPriority() override { return 0; }
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(TACItems& aOut, int x, int y, wchar_t) override { CollectItems(aOut, x, y); }
    void CollectItems(TACItems& aOut, int x, int y) override;
    void CollectItemsAfterItem(TACItems&, int, int, TACItem) override {}
    std::wstring GetName() override { return L"CJSSemanticACHandler"; }

    int m_nValid = 10;

private:
    IParserComponent* ParserComponent() const;
    // Makes the context handlers at the first list (the item factory is made then).
    bool HasHandlers();

    ICodeStructure* m_pCodeStructure;
    IACItemFactory* m_pItemFactory;
    CDefRegions* m_pRegions;
    QM::SDK::IApplication* m_pApplication;
    std::shared_ptr<IReader> m_pReader;
    std::shared_ptr<CJSSemanticParser> m_pSemantic;
    std::shared_ptr<CJSObjectItemsKeeper> m_pObjectItems;
    ISynxDocument* m_pDocument = nullptr;
    std::vector<TSemanticACHandlerPtr> m_aHandlers;
};

} // namespace QM::SyntaxParser
