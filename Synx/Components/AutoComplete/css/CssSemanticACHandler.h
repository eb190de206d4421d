#pragma once
// Completion in style sheets. A style-sheet document's completion manager knows one handler per
// language (CSS, LESS, SCSS); each owns its context handlers, asks them in its fixed order with
// the scope path at the caret (the stored nodes around it, outermost first, the language's root
// left out) and stops after the first that is in context: all of them are exclusive.
//
// CSS (style sheets, style elements and style attributes of pages) has four: the values of the
// property being written (with "Pick color..." and "Browse..." where the property takes a colour
// or a file), the property names, the pseudo-classes after a colon in a selector, and the element
// names of a selector.

#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ISemanticACHandler.h"
#include "Synx/Components/AutoComplete/SemanticACHandler.h"
#include "Synx/Components/AutoComplete/php/PhpACHandlerImpl.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class CBackSimpleReader;
class CCSSACBackParser;
class CCSSInlineSemanticParser;
class CPhpCodeStructure;
class CPhpMembersGetter;
class ICodeStructure;
class IParserComponent;
class IReader;

// What the style-sheet context handlers share: the code model's members getter, the default
// regions, the document's reader and the item factory, and the text before the caret.
class CStyleSheetACHandlerBase : public CPhpACHandlerImpl
{
public:
    CStyleSheetACHandlerBase(QM::SDK::IApplication* pApplication, CPhpCodeStructure* pCodeStructure,
                             CDefRegions* pRegions, std::shared_ptr<IReader> pReader, IACItemFactory* pFactory);

protected:
    // The text from column 0 of the line nLinesUp above the caret's (line 0 at most) to the caret;
    // empty when the caret is not in the text.
    std::wstring TextBefore(int x, int y, int nLinesUp) const;
    // CAccessViolation without a live members getter.
    CPhpMembersGetter& Getter();
    // The colour picker, when the property takes a colour: its name holds "color", or is
    // "background" or "border" (as written: the names are compared exactly).
    void AddColorPicker(CACItemList& aItems, const std::wstring& sProperty);
    static bool IsInnermost(const CScopePath& aPath, const ISynRegion* pRegion)
    {
        return !aPath.empty() && aPath.back().m_pRegion == pRegion;
    }
    static bool HasNode(const CScopePath& aPath, const ISynRegion* pRegion);

    CPhpCodeStructure* m_pCodeStructure;
    CDefRegions* m_pRegions;
    std::shared_ptr<IReader> m_pReader;
    IACItemFactory* m_pFactory;
};

// The owner of a style-sheet language's context handlers, as the document's completion manager
// sees it. It takes the document's reader and the program's item factory at the first request
// (the factory is made only then).
class CStyleSheetSemanticACHandler : public IACHandler, public CSemanticACHandler
{
public:
    CStyleSheetSemanticACHandler(ICodeStructure* pCodeStructure, CDefRegions* pRegions,
                                 QM::SDK::IApplication* pApplication, std::wstring sLanguage);
    ~CStyleSheetSemanticACHandler() override;
    CStyleSheetSemanticACHandler(const CStyleSheetSemanticACHandler&) = delete;
    CStyleSheetSemanticACHandler& operator=(const CStyleSheetSemanticACHandler&) = delete;

    int GetPriority() override { return 0; }
    // Outside comments (a caret at the end of a line comment is in it).
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(TACItems& aOut, int x, int y, wchar_t) override { CollectItems(aOut, x, y); }
    void CollectItems(TACItems& aOut, int x, int y) override;
    void CollectItemsAfterItem(TACItems& aOut, int x, int y, TACItem) override { CollectItems(aOut, x, y); }

    // The stored nodes of the language around (x, y), outermost first, without its root node.
    CScopePath ScopePath(int x, int y);

protected:
    // Makes the context handlers in the order they are asked.
    virtual void CreateHandlers(CPhpCodeStructure* pCode, std::shared_ptr<IReader> pReader,
                                IACItemFactory* pFactory) = 0;
    bool IsInComment(int x, int y);
    std::shared_ptr<IReader> Reader();

    ICodeStructure* m_pCodeStructure;
    std::wstring m_sLanguage;
    std::vector<TSemanticACHandlerPtr> m_aHandlers;

private:
    bool HasHandlers();
};

class CCSSSemanticACHandler : public CStyleSheetSemanticACHandler
{
public:
    CCSSSemanticACHandler(ICodeStructure* pCodeStructure, CDefRegions* pRegions, QM::SDK::IApplication* pApplication);

    // The document and its style-attribute tracker (the handlers ask it inside pages).
    void Init(ISynxDocument* pDocument, std::shared_ptr<CCSSInlineSemanticParser> pInline);

    // ":", "-", the word characters and the blank.
    bool IsTriggerChar(wchar_t& ch) override;
    // A blank opens a list only after a property's ":" and blanks, where the values go.
    void CollectItemsOnChar(TACItems& aOut, int x, int y, wchar_t ch) override;
    // A property entry goes on with its value.
    bool AcceptsItem(TACItem pItem) override;
    // Outside comments, in CSS or in a style attribute.
    bool IsInContext(int x, int y) override;
    std::wstring GetName() override { return L"CCSSSemanticACHandler"; }

protected:
    void CreateHandlers(CPhpCodeStructure* pCode, std::shared_ptr<IReader> pReader, IACItemFactory* pFactory) override;

private:
    std::shared_ptr<CCSSInlineSemanticParser> m_pInline;
};

// After "property:" (in a declaration block, or in a style attribute): the property's values.
class CCSSValueACHandler : public CStyleSheetACHandlerBase
{
public:
    CCSSValueACHandler(QM::SDK::IApplication* pApplication, CPhpCodeStructure* pCodeStructure, CDefRegions* pRegions,
                       std::shared_ptr<IReader> pReader, IACItemFactory* pFactory,
                       std::shared_ptr<CCSSInlineSemanticParser> pInline);
    ~CCSSValueACHandler() override;

    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

    // The property the last test found.
    const std::wstring& GetProperty() const { return m_sProperty; }

private:
    std::shared_ptr<CCSSInlineSemanticParser> m_pInline;
    std::shared_ptr<CBackSimpleReader> m_pBackReader;
    std::unique_ptr<CCSSACBackParser> m_pBackParser;
    std::wstring m_sProperty;
};

// Where a property name is written: every property.
class CCSSAttributeACHandler : public CStyleSheetACHandlerBase
{
public:
    CCSSAttributeACHandler(QM::SDK::IApplication* pApplication, CPhpCodeStructure* pCodeStructure,
                           CDefRegions* pRegions, std::shared_ptr<IReader> pReader, IACItemFactory* pFactory,
                           std::shared_ptr<CCSSInlineSemanticParser> pInline);

    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

private:
    std::shared_ptr<CCSSInlineSemanticParser> m_pInline;
};

// Right after a colon in a selector (blanks between allowed): every pseudo-class.
class CCSSPseudoClassACHandler : public CStyleSheetACHandlerBase
{
public:
    using CStyleSheetACHandlerBase::CStyleSheetACHandlerBase;

    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;
};

// In a selector: every element name.
class CCSSSelectorACHandler : public CStyleSheetACHandlerBase
{
public:
    using CStyleSheetACHandlerBase::CStyleSheetACHandlerBase;

    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;
};

} // namespace QM::SyntaxParser
