#pragma once
// The PHP completion handler of a parser document, the one the document's completion manager
// knows: it decides whether completion applies at a position (a plug-in's claim, then comments,
// then the language there), works out the context (the nodes around the caret and the variables
// of the innermost scope) and asks the ten PHP context handlers in their fixed order. The
// context handlers are its own; the manager never sees them.

#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ISemanticACHandler.h"
#include "Synx/Components/AutoComplete/SemanticACHandler.h"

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
class CPhpArrowHandler;
class CPhpArrowSemanticParser;
class CPhpObjectHandler;
class CPhpSemanticParser;
class IACItemFactory;
class ICodeStructure;
class ICommentManager;
class IParserComponent;
class IReader;
class ISynxDocument;

class CPhpSemanticACHandler : public IACHandler, public CSemanticACHandler
{
public:
    // Without an item factory the handler takes the parser component's at the first list (the
    // program makes it only then: its font and icons cost start-up time).
    CPhpSemanticACHandler(ICodeStructure* pCodeStructure, IACItemFactory* pFactory, QM::SDK::IApplication* pApp,
                          std::shared_ptr<CPhpArrowSemanticParser> pArrow);
    ~CPhpSemanticACHandler() override;
    CPhpSemanticACHandler(const CPhpSemanticACHandler&) = delete;
    CPhpSemanticACHandler& operator=(const CPhpSemanticACHandler&) = delete;

    // Creates the ten context handlers, in the order they are asked (with the item factory: at
    // once, else at the first list).
    void Init(CDefRegions* pRegions, std::shared_ptr<IReader> pReader, std::shared_ptr<CPhpSemanticParser> pSemantic,
              ISynxDocument* pDocument);

    bool IsTriggerChar(wchar_t& ch) override;
    bool AcceptsItem(TACItem) override { return false; }
    int GetPriority() override { return 0; }
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(TACItems& aOut, int x, int y, wchar_t ch) override;
    void CollectItems(TACItems& aOut, int x, int y) override;
    void CollectItemsAfterItem(TACItems& aOut, int x, int y, TACItem) override { CollectItems(aOut, x, y); }
    std::wstring GetName() override { return L"CPhpSemanticACHandler"; }

    // The class of the object whose "->" (or "?->") ends at (x, y), as the member list opened
    // there reads it: the chain through the types of the code model and of the document's
    // latest parse, else through the assignments the document's arrow parser saw; empty when
    // neither knows it (or there is no "->" there). A union type ("Foo|false") comes whole.
    std::wstring ObjectTypeAt(int x, int y);

private:
    // The application's parser component; none without an application.
    IParserComponent* ParserComponent() const;
    // Makes the context handlers when they are not there yet; false when there is no item
    // factory (a parser component without the program) or no document.
    bool HasHandlers();
    void CreateHandlers();
    CScopePath NodePath(int x, int y);
    // Whether the caret stands in a comment: inside one, or at the end of a line comment.
    bool IsInComment(ICommentManager& comments, int x, int y);
    // Fills through the handler when it is in context; answers whether it filled.
    static bool FillIfInContext(ISemanticACHandler* pHandler, TACItems& aOut, const CScopePath& aPath, int x, int y);
    // The ordered walk, through CollectItems or, with a typed character, CollectItemsOnChar.
    void CollectInOrder(TACItems& aOut, int x, int y, const wchar_t* pTyped);

    ICodeStructure* m_pCodeStructure;
    // Given at construction or taken from the parser component at the first list.
    IACItemFactory* m_pItemFactory;
    std::shared_ptr<CPhpArrowSemanticParser> m_pArrow;

    std::shared_ptr<IReader> m_pReader;
    std::shared_ptr<CPhpSemanticParser> m_pSemantic;

    std::vector<TSemanticACHandlerPtr> m_aHandlers;
    // The handlers the typed ">", "[" and ":" go to directly.
    ISemanticACHandler* m_pAfterThisVar = nullptr;
    CPhpObjectHandler* m_pObject = nullptr;
    CPhpArrowHandler* m_pArrowHandler = nullptr;
    ISemanticACHandler* m_pArray = nullptr;
    ISemanticACHandler* m_pAfterClass = nullptr;
};

} // namespace QM::SyntaxParser
