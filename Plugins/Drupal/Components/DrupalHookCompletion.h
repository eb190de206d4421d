#pragma once
// Hook completion of a module file: at the top level of its PHP code (where no function, class or
// other member of the file's structure holds the caret) the list offers "define", "function" and
// every hook of the site's Drupal version. A hook writes a commented implementation stub named
// after the module, with the caret inside its braces; "define" writes "define()" over the word at
// the caret with the caret between the parentheses, "function" the keyword. User-interface thread
// only.

#include "Interface/SyntaxParser/IACManager.h"
#include "Plugins/Drupal/Components/DrupalCompletion.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace Drupal
{

class CDrupalACDataLoader;

// An entry that writes its insert text over the word at the caret, the caret after it.
class CSimpleACItem : public CDrupalWordACItem
{
public:
    CSimpleACItem(QM::SDK::IApplication* pApp, std::wstring sText, Win::HICON hImage, std::wstring sInsert);

    std::wstring GetTypeText2() override { return L"Hook"; }
    std::wstring GetInsertText() override { return m_sInsert; }
    void Apply() override;

protected:
    // Where the caret goes after the word replacement: characters before the insert text's end.
    virtual int CaretBack() const { return 0; }

    std::wstring m_sInsert;
};

// A call skeleton: the text and "()", the caret between the parentheses.
class CFunctionACItem final : public CSimpleACItem
{
public:
    CFunctionACItem(QM::SDK::IApplication* pApp, std::wstring sText, Win::HICON hImage);

protected:
    int CaretBack() const override { return 1; }
};

// A hook of the table, shown by its name; choosing it writes the module's implementation stub.
class CDrupalHookACItem final : public CSimpleACItem
{
public:
    CDrupalHookACItem(QM::SDK::IApplication* pApp, Win::HICON hImage, std::wstring sModule, std::wstring sHook,
                      std::wstring sDescription, std::wstring sSignature);

    // "/**", "* Implementation of hook_N().", "*/", "function M_N" + signature + " {", a line of
    // two blanks and "}", in place of the selection (not widened), as one undo step; the caret
    // at the end of the two blanks. The line feeds take the break of the line they go into.
    void Apply() override;
    // The name and signature, a break and the description, each escaped as markup.
    std::wstring GetDescription() override;
    // The stub Apply writes.
    std::wstring StubText() const;

private:
    std::wstring m_sModule;
    std::wstring m_sHook;
    std::wstring m_sDescription;
    std::wstring m_sSignature;
};

class CDrupalHooksACHandler final : public QM::SyntaxParser::IACHandler
{
public:
    // The items of the hooks of that version (5, 6 or 7 their own list, any other value
    // Drupal 8's), fixed from here on.
    CDrupalHooksACHandler(const CDrupalACDataLoader& hooks, QM::SDK::IApplication* pApp, std::wstring sModule,
                          int nVersion);
    ~CDrupalHooksACHandler() override { m_nValid = 100; }

    bool IsTriggerChar(wchar_t&) override { return false; }
    bool AcceptsItem(QM::SyntaxParser::TACItem) override { return false; }
    int GetPriority() override { return 10; }
    // In the PHP code of the active document where no member of its structure holds the place;
    // false on any error.
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int, int, wchar_t) override { Collect(aOut); }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int, int) override { Collect(aOut); }
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems& aOut, int, int, QM::SyntaxParser::TACItem) override
    {
        Collect(aOut);
    }
    std::wstring GetName() override { return L"CDrupalHooksACHandler"; }

    const std::wstring& GetModuleName() const { return m_sModule; }
    const QM::SyntaxParser::TACItems& GetItemList() const { return m_aItems; }

private:
    void Collect(QM::SyntaxParser::TACItems& aOut) const { aOut.insert(aOut.end(), m_aItems.begin(), m_aItems.end()); }

    int m_nValid = 10;
    QM::SyntaxParser::TACItems m_aItems;
    std::wstring m_sModule;
    QM::SDK::IApplication* m_pApp;
};

} // namespace Drupal
