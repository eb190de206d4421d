#pragma once
// Completion in LESS and SCSS documents: each language's owner and its context handlers, asked in
// a fixed order; the first in context fills the list alone.
//
// LESS: variables after "@" (and the at-rules), element names or pseudo-classes outside blocks,
// and inside blocks property names, element names and mixins (with their namespace path, as in
// "#ns > #sub > .") or, after "property:", the property's values and the colour picker.
// SCSS: variables after "$", at-rules after "@", selectors outside blocks, mixins after
// "@include " and classes after "@extend ", block bodies as in LESS, and function bodies.

#include "Synx/Components/AutoComplete/css/CssSemanticACHandler.h"

#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class CLESSSemanticACHandler : public CStyleSheetSemanticACHandler
{
public:
    CLESSSemanticACHandler(ICodeStructure* pCodeStructure, CDefRegions* pRegions, QM::SDK::IApplication* pApplication);

    void Init(ISynxDocument* pDocument);

    // "#", ".", ":", "@" and the word characters.
    bool IsTriggerChar(wchar_t& ch) override;
    bool AcceptsItem(TACItem pItem) override;
    std::wstring GetName() override { return L"CLESSSemanticACHandler"; }

protected:
    void CreateHandlers(CPhpCodeStructure* pCode, std::shared_ptr<IReader> pReader, IACItemFactory* pFactory) override;
};

class CSCSSSemanticACHandler : public CStyleSheetSemanticACHandler
{
public:
    CSCSSSemanticACHandler(ICodeStructure* pCodeStructure, CDefRegions* pRegions, QM::SDK::IApplication* pApplication);

    void Init(ISynxDocument* pDocument);

    // "$", ":", "@" and the word characters.
    bool IsTriggerChar(wchar_t& ch) override;
    // A CSS property entry goes on with its value.
    bool AcceptsItem(TACItem pItem) override;
    std::wstring GetName() override { return L"CSCSSSemanticACHandler"; }

protected:
    void CreateHandlers(CPhpCodeStructure* pCode, std::shared_ptr<IReader> pReader, IACItemFactory* pFactory) override;
};

// The character before the word (word characters and "-") that ends at the caret, on the caret's
// line; 0 at the line's start.
wchar_t CharBeforeWord(const std::wstring& sLine);

// ---- LESS ----------------------------------------------------------------------------------------

// After "@" anywhere on a line: the variables the scope sees, then the at-rules.
class CLESSVariablesACHandler : public CStyleSheetACHandlerBase
{
public:
    using CStyleSheetACHandlerBase::CStyleSheetACHandlerBase;
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;
};

// Outside every block: pseudo-classes after ":", else element names.
class CLESSSelectorACHandler : public CStyleSheetACHandlerBase
{
public:
    using CStyleSheetACHandlerBase::CStyleSheetACHandlerBase;
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

    bool IsPseudo() const { return m_bPseudo; }

private:
    bool m_bPseudo = false;
};

// Inside a block.
class CLESSBodyACHandler : public CStyleSheetACHandlerBase
{
public:
    using CStyleSheetACHandlerBase::CStyleSheetACHandlerBase;
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

    bool IsValue() const { return m_bValue; }
    const std::wstring& GetProperty() const { return m_sProperty; }
    const std::vector<std::wstring>& GetNamespacePath() const { return m_aNamespace; }

private:
    bool m_bValue = false;
    std::wstring m_sProperty;
    std::vector<std::wstring> m_aNamespace;
};

// ---- SCSS ----------------------------------------------------------------------------------------

class CSCSSVariablesACHandler : public CStyleSheetACHandlerBase
{
public:
    using CStyleSheetACHandlerBase::CStyleSheetACHandlerBase;
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;
};

class CSCSSAtRuleACHandler : public CStyleSheetACHandlerBase
{
public:
    using CStyleSheetACHandlerBase::CStyleSheetACHandlerBase;
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;
};

class CSCSSSelectorACHandler : public CStyleSheetACHandlerBase
{
public:
    using CStyleSheetACHandlerBase::CStyleSheetACHandlerBase;
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

private:
    bool m_bPseudo = false;
};

// After "@include " (mixins) or "@extend " (classes) inside a block.
class CSCSSExtendsACHandler : public CStyleSheetACHandlerBase
{
public:
    using CStyleSheetACHandlerBase::CStyleSheetACHandlerBase;
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

private:
    std::wstring m_sWord;
};

class CSCSSBodyACHandler : public CStyleSheetACHandlerBase
{
public:
    using CStyleSheetACHandlerBase::CStyleSheetACHandlerBase;
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;

private:
    bool m_bValue = false;
    std::wstring m_sProperty;
};

// In the body of a "@function": the functions.
class CSCSSFunctionACHandler : public CStyleSheetACHandlerBase
{
public:
    using CStyleSheetACHandlerBase::CStyleSheetACHandlerBase;
    bool IsInContext(const CScopePath& aPath, int x, int y) override;
    void CollectItems(CACItemList& aItems, const CScopePath& aPath) override;
};

} // namespace QM::SyntaxParser
