#include "Plugins/Emberline/Components/AutoComplete/EMACItem.h"

#include "Lib/pluginkit/WordReplace.h"
#include "Win/Gui/Image.h"

#include <cwctype>

namespace
{

bool StopsWord(wchar_t ch)
{
    return ch == L'\x1' || QM::PluginKit::IsEditorDelimiter(ch);
}

} // namespace

CEMACItemBase::CEMACItemBase(std::wstring sText, Win::HICON hIcon, QM::SDK::IApplication* pApp)
    : m_pApp(pApp), m_sText(std::move(sText)), m_hIcon(hIcon)
{
    m_sInsert = m_sText;
    m_sKey = m_sText;
    for (wchar_t& c : m_sKey)
        c = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
}

void CEMACItemBase::Apply()
{
    QM::PluginKit::ReplaceWordAtCaret(m_pApp, m_sInsert, StopsWord, StopsWord);
}

bool CEMACItemBase::IsEqual(std::shared_ptr<QM::Editor::IACItem> pOther)
{
    return pOther && pOther->GetImage() == m_hIcon && pOther->GetText() == m_sText;
}

CEMACItemFactory::CEMACItemFactory() = default;

CEMACItemFactory::~CEMACItemFactory()
{
    if (m_hIcon)
        Win::DestroyIcon(m_hIcon);
}

void CEMACItemFactory::Init(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    if (m_pImages)
        return;
    // The plug-in's own picture only, as its menu icon.
    const std::wstring sPath = Win::FindResource(L"bitmap", 24003, L"Emberline");
    Win::CBitmap bitmap;
    auto pImages = std::make_unique<Win::CImageList>();
    if (sPath.rfind(L":/res/Emberline/", 0) != 0 || !bitmap.LoadFromFile(sPath) ||
        !pImages->Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 5) || pImages->Add(&bitmap, 0x00FFFFFF) < 0)
        return;
    m_hIcon = pImages->ExtractIcon(0);
    m_pImages = std::move(pImages);
}

std::shared_ptr<QM::Editor::IACItem> CEMACItemFactory::CreateItem(const std::wstring& sName)
{
    return std::make_shared<CEMACItemBase>(sName, m_hIcon, m_pApp);
}
