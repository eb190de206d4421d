#pragma once
// A framework plug-in's plain completion entry: a name with the plug-in's icon that, chosen,
// replaces the whole word around the caret (between the editor's delimiters and the character 1)
// as one undo step; and the plug-in's entry icon, made once from one of its bitmaps.
// User-interface thread.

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

namespace QM::PluginKit
{

class CWordACItem : public QM::Editor::IACItem
{
public:
    // sType and sType2 are the entry's two kind texts (the plug-in's word, then "Base").
    CWordACItem(std::wstring sText, Win::HICON hIcon, QM::SDK::IApplication* pApp, std::wstring sType,
                std::wstring sType2);
    ~CWordACItem() override;

    Win::HICON GetImage() override { return m_hIcon; }
    std::wstring GetText() override { return m_sText; }
    const std::wstring& GetKeyText() override { return m_sKey; }
    std::wstring GetTypeText() override { return m_sType; }
    std::wstring GetTypeText2() override { return m_sType2; }
    // The word around the caret, or around the selection, becomes the text; one undo restores
    // the word. Without an active edit view nothing happens.
    void Apply() override;
    std::wstring GetDescription() override { return {}; }
    QM::SDK::ICustomToolTipDrawer* GetToolTipPainter() override { return nullptr; }
    // The same icon and exactly the same text.
    bool IsEqual(std::shared_ptr<QM::Editor::IACItem> pOther) override;
    bool IsAlwaysShown() override { return false; }
    Win::HFONT GetItemFont() override { return nullptr; }
    int GetSortPriority() override { return 0; }

    int m_nValid = 10;

private:
    QM::SDK::IApplication* m_pApp;
    std::wstring m_sText;
    std::wstring m_sKey;
    std::wstring m_sInsert;
    Win::HICON m_hIcon;
    std::wstring m_sType;
    std::wstring m_sType2;
};

// The 16 x 16 icon of a plug-in's entries: its bitmap nBitmap (white as the transparent colour),
// found among the plug-in's own resources only. Without the picture there is no icon.
class CPluginEntryIcon
{
public:
    CPluginEntryIcon();
    ~CPluginEntryIcon();
    CPluginEntryIcon(const CPluginEntryIcon&) = delete;
    CPluginEntryIcon& operator=(const CPluginEntryIcon&) = delete;

    // Made at the first call; later calls keep it.
    void Load(const std::wstring& sModule, int nBitmap);
    Win::HICON Get() const { return m_hIcon; }

private:
    std::unique_ptr<Win::CImageList> m_pImages;
    Win::HICON m_hIcon = nullptr;
};

// The factory of a plug-in's entries of one class (made of the text, the icon and the
// application), all with the plug-in's icon.
template <class TItem> class CWordItemFactory
{
public:
    // Keeps the application and makes the icon from the plug-in's bitmap (at the first call).
    void Init(QM::SDK::IApplication* pApp, const std::wstring& sModule, int nBitmap)
    {
        m_pApp = pApp;
        m_icon.Load(sModule, nBitmap);
    }
    std::shared_ptr<QM::Editor::IACItem> CreateItem(const std::wstring& sName)
    {
        return std::make_shared<TItem>(sName, m_icon.Get(), m_pApp);
    }
    Win::HICON GetIcon() const { return m_icon.Get(); }

private:
    QM::SDK::IApplication* m_pApp = nullptr;
    CPluginEntryIcon m_icon;
};

} // namespace QM::PluginKit
