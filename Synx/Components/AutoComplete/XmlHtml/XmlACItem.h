#pragma once
// The list entries of markup: tag names, closing tags, attributes, attribute values, character
// entities and plain words, each knowing how far the text it replaces reaches and which
// brackets, quotes or terminators it adds; and three entries that act rather than insert a word
// of their own: pick a colour, browse for a file, a file or folder name inside a path.

#include "Interface/Editor/IACItem.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CACText;
struct SACRange;

// The path of target as a document in the folder of sDocument refers to it: relative with "/"
// when the two share more than the root (or, with bAcrossRoot, whatever they share), else target
// as it is. Compared component by component, case-sensitively (the platform's rule).
std::wstring MakeRelativePath(const std::wstring& sDocument, const std::wstring& sTarget, bool bAcrossRoot = false);
// The path with "%", the quotes, the parentheses, the blank, "#" and "?" percent-encoded, so
// that it stands whole inside url('...') and inside a quoted attribute value and names the file
// rather than a fragment or a query.
std::wstring EncodePathForMarkup(const std::wstring& sPath);

class CXmlACItem : public QM::Editor::IACItem
{
public:
    // CAccessViolation when the application is not alive.
    CXmlACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);
    ~CXmlACItem() override;

    Win::HICON GetImage() override { return m_hImage; }
    std::wstring GetText() override { return m_sText; }
    const std::wstring& GetKeyText() override { return m_sKey; }
    std::wstring GetTypeText() override { return L"XML"; }
    std::wstring GetTypeText2() override { return m_sType; }
    // Writes the entry over the selection as AdjustInsert widens it; nothing without an active view.
    void Apply() override;
    std::wstring GetDescription() override { return {}; }
    QM::SDK::ICustomToolTipDrawer* GetToolTipPainter() override { return nullptr; }
    bool IsEqual(std::shared_ptr<QM::Editor::IACItem> pOther) override;
    bool IsAlwaysShown() override { return false; }
    Win::HFONT GetItemFont() override { return nullptr; }
    int GetSortPriority() override { return 0; }
    // What to write and over which range, from the selection: the plain word replaces the whole
    // word around the caret.
    virtual void AdjustInsert(const CACText& text, std::wstring& sText, SACRange& range);

    int m_nValid = 10;

protected:
    // One undo step: the range goes, the text comes, the caret after it; returns where it ends.
    void Write(CACText& text);

    QM::SDK::IApplication* m_pApplication;
    Win::HICON m_hImage;
    std::wstring m_sText;
    std::wstring m_sKey;
    std::wstring m_sType;
};

class CXmlTagACItem : public CXmlACItem
{
public:
    CXmlTagACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);
    // After "<" the bare name over the name there; elsewhere "<name>" over the word typed.
    void AdjustInsert(const CACText& text, std::wstring& sText, SACRange& range) override;
};

// A void element, written "name />" with the caret before the "/>".
class CHtmlNonClosingTagACItem : public CXmlTagACItem
{
public:
    CHtmlNonClosingTagACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);
    void Apply() override;
    void AdjustInsert(const CACText& text, std::wstring& sText, SACRange& range) override;
};

// "name" with an empty quoted value and the caret between the quotes, unless "=" follows.
class CXmlAttrACItem : public CXmlACItem
{
public:
    CXmlAttrACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);
    void Apply() override;
    void AdjustInsert(const CACText& text, std::wstring& sText, SACRange& range) override;
};

// A quoted value replacing the whole value after "=".
class CXmlAttrValueACItem : public CXmlACItem
{
public:
    CXmlAttrValueACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);
    void AdjustInsert(const CACText& text, std::wstring& sText, SACRange& range) override;
};

// "/name": found by the element's name, written as a whole closing tag; leads the list.
class CXmlCloseTagACItem : public CXmlACItem
{
public:
    CXmlCloseTagACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);
    int GetSortPriority() override { return 10; }
    void AdjustInsert(const CACText& text, std::wstring& sText, SACRange& range) override;
};

// An entity: shown with its character in a font that has it, written with one ";".
class CXmlSpecSymbolACItem : public CXmlACItem
{
public:
    CXmlSpecSymbolACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sName,
                         int nCharCode, Win::HFONT hFont);
    Win::HFONT GetItemFont() override { return m_hFont; }
    void AdjustInsert(const CACText& text, std::wstring& sText, SACRange& range) override;

private:
    std::wstring m_sName;
    Win::HFONT m_hFont = nullptr;
};

// The entries that act: no words of their own, never the same as another, always shown.
class CActionACItem : public QM::Editor::IACItem
{
public:
    CActionACItem(QM::SDK::IApplication* pApplication, const std::wstring& sText, Win::HICON hImage);
    ~CActionACItem() override;

    Win::HICON GetImage() override { return m_hImage; }
    std::wstring GetText() override { return m_sText; }
    const std::wstring& GetKeyText() override { return m_sKey; }
    std::wstring GetTypeText() override { return {}; }
    std::wstring GetTypeText2() override { return {}; }
    std::wstring GetDescription() override { return {}; }
    QM::SDK::ICustomToolTipDrawer* GetToolTipPainter() override { return nullptr; }
    bool IsEqual(std::shared_ptr<QM::Editor::IACItem>) override { return false; }
    bool IsAlwaysShown() override { return true; }
    Win::HFONT GetItemFont() override { return nullptr; }
    int GetSortPriority() override { return 10; }

    int m_nValid = 10;

protected:
    QM::SDK::IApplication* m_pApplication;
    Win::HICON m_hImage;
    std::wstring m_sText;
    std::wstring m_sKey;
};

// Lets the HTML toolbar's colour command pick a colour for the colour word at the caret.
class CColorPickAcItem : public CActionACItem
{
public:
    using CActionACItem::CActionACItem;
    void Apply() override;
};

// Lets the user choose a file and writes its path, relative to the document, over the value at
// the caret.
class CFileBrowseAcItem : public CActionACItem
{
public:
    using CActionACItem::CActionACItem;
    void Apply() override;

protected:
    // The open-file dialog; empty when cancelled.
    static std::wstring ChooseFile();
    // The folder-relative form of the chosen path for the document of the view.
    static std::wstring RelativeToDocument(const CACText& text, const std::wstring& sChosen);
};

// A file or folder name inside a path: a file replaces the rest of the path, a folder one segment.
class CFSAcItem : public CActionACItem
{
public:
    CFSAcItem(QM::SDK::IApplication* pApplication, const std::wstring& sText, Win::HICON hImage, bool bToPathEnd);
    int GetSortPriority() override { return 0; }
    void Apply() override;
    bool IsToPathEnd() const { return m_bToPathEnd; }

private:
    bool m_bToPathEnd;
};

} // namespace QM::SyntaxParser
