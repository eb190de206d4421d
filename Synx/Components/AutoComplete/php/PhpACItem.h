#pragma once
// The list entries of PHP, and the base of the JavaScript, CSS, SCSS and LESS ones: an icon, a
// text, the words shown beside it, a lower-case key the list matches typing against, and the
// way the entry writes itself into the active view.

#include "Interface/Editor/IACItem.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CACText;

class CPhpACItem : public QM::Editor::IACItem
{
public:
    // CAccessViolation when the application is not alive.
    CPhpACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);
    ~CPhpACItem() override;

    Win::HICON GetImage() override { return m_hImage; }
    std::wstring GetText() override { return m_sText; }
    const std::wstring& GetKeyText() override { return m_sKey; }
    // The language word ("PHP") and the kind word ("Var", "Function"...).
    std::wstring GetTypeText() override { return m_sLanguage; }
    std::wstring GetTypeText2() override { return m_sType; }
    // Writes the entry into the active view; does nothing without one, and nothing on failure.
    void Apply() override;
    std::wstring GetDescription() override { return {}; }
    QM::SDK::ICustomToolTipDrawer* GetToolTipPainter() override { return nullptr; }
    // The same icon and exactly the same text.
    bool IsEqual(std::shared_ptr<QM::Editor::IACItem> pOther) override;
    bool IsAlwaysShown() override { return false; }
    Win::HFONT GetItemFont() override { return nullptr; }
    int GetSortPriority() override { return 0; }

    int m_nValid = 10;

protected:
    // The base rule: the word at the caret becomes the text.
    virtual void Write(CACText& text);

    QM::SDK::IApplication* m_pApplication;
    Win::HICON m_hImage;
    std::wstring m_sText;
    std::wstring m_sKey;
    std::wstring m_sLanguage = L"PHP";
    std::wstring m_sType;
};

// "$name": shown without its "$", sorted with it.
class CPhpACVarItem : public CPhpACItem
{
public:
    CPhpACVarItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);

protected:
    // A "$" in front unless one is typed already; "this" goes on with "->".
    void Write(CACText& text) override;
};

class CPhpACFunctionItem : public CPhpACItem
{
public:
    CPhpACFunctionItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);

protected:
    // The name and "()" with the caret between them; only the name before a "(" that is there.
    void Write(CACText& text) override;
};

class CPhpACClassItem : public CPhpACItem
{
public:
    CPhpACClassItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);
};

// Interfaces, keywords and constants.
class CPhpACInterfaceItem : public CPhpACItem
{
public:
    CPhpACInterfaceItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);
};

// An array key as written, with its quotes; its key text goes without them.
class CPhpACArrayItem : public CPhpACItem
{
public:
    CPhpACArrayItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);

protected:
    // Inside a quoted key the whole string, quotes included, is replaced.
    void Write(CACText& text) override;
};

// A PHPDoc command, written after one "@".
class CPhpDocCommandItem : public CPhpACItem
{
public:
    CPhpDocCommandItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);

protected:
    void Write(CACText& text) override;
};

class CJSACVarItem : public CPhpACItem
{
public:
    CJSACVarItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);
};

class CJSACFunctionItem : public CPhpACFunctionItem
{
public:
    CJSACFunctionItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);
};

} // namespace QM::SyntaxParser
