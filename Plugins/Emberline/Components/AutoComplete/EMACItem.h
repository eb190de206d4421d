#pragma once
// The Emberline plug-in's completion entries: a name with the plug-in's icon that, chosen,
// replaces the whole word around the caret as one undo step; and the one factory that makes
// them with that icon. User-interface thread.

#include "Interface/Editor/IACItem.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
}
namespace Win
{
class CImageList;
}

class CEMACItemBase : public QM::Editor::IACItem
{
public:
    CEMACItemBase(std::wstring sText, Win::HICON hIcon, QM::SDK::IApplication* pApp);

    Win::HICON GetImage() override { return m_hIcon; }
    std::wstring GetText() override { return m_sText; }
    const std::wstring& GetKeyText() override { return m_sKey; }
    std::wstring GetTypeText() override { return L"EM"; }
    std::wstring GetTypeText2() override { return L"Base"; }
    // The word around the caret, between the editor's delimiters (and the character 1), becomes
    // the text; one undo restores the word.
    void Apply() override;
    std::wstring GetDescription() override { return {}; }
    QM::SDK::ICustomToolTipDrawer* GetToolTipPainter() override { return nullptr; }
    // The same icon and exactly the same text.
    bool IsEqual(std::shared_ptr<QM::Editor::IACItem> pOther) override;
    bool IsAlwaysShown() override { return false; }
    Win::HFONT GetItemFont() override { return nullptr; }
    int GetSortPriority() override { return 0; }

private:
    QM::SDK::IApplication* m_pApp;
    std::wstring m_sText;
    std::wstring m_sKey;
    std::wstring m_sInsert;
    Win::HICON m_hIcon;
};

class CEMACItemFactory
{
public:
    CEMACItemFactory();
    ~CEMACItemFactory();
    CEMACItemFactory(const CEMACItemFactory&) = delete;
    CEMACItemFactory& operator=(const CEMACItemFactory&) = delete;

    // Keeps the application and makes the entries' icon from the plug-in's picture 24003, white
    // as its transparent colour. Without the picture the entries have no icon.
    void Init(QM::SDK::IApplication* pApp);
    std::shared_ptr<QM::Editor::IACItem> CreateItem(const std::wstring& sName);
    Win::HICON GetIcon() const { return m_hIcon; }

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    std::unique_ptr<Win::CImageList> m_pImages;
    Win::HICON m_hIcon = nullptr;
};
