#include "Lib/pluginkit/WordACItem.h"

#include "Lib/pluginkit/WordReplace.h"
#include "Win/Gui/Image.h"

#include <cwctype>

namespace QM::PluginKit
{

namespace
{

bool StopsWord(wchar_t ch)
{
    return ch == L'\x1' || IsEditorDelimiter(ch);
}

} // namespace

CWordACItem::CWordACItem(std::wstring sText, Win::HICON hIcon, QM::SDK::IApplication* pApp, std::wstring sType,
                         std::wstring sType2)
    : m_pApp(pApp), m_sText(std::move(sText)), m_hIcon(hIcon), m_sType(std::move(sType)), m_sType2(std::move(sType2))
{
    m_sInsert = m_sText;
    m_sKey = m_sText;
    for (wchar_t& c : m_sKey)
        c = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
}

CWordACItem::~CWordACItem()
{
    m_nValid = 100;
}

void CWordACItem::Apply()
{
    ReplaceWordAtCaret(m_pApp, m_sInsert, StopsWord, StopsWord);
}

bool CWordACItem::IsEqual(std::shared_ptr<QM::Editor::IACItem> pOther)
{
    return pOther && pOther->GetImage() == m_hIcon && pOther->GetText() == m_sText;
}

CPluginEntryIcon::CPluginEntryIcon() = default;

CPluginEntryIcon::~CPluginEntryIcon()
{
    if (m_hIcon)
        Win::DestroyIcon(m_hIcon);
}

void CPluginEntryIcon::Load(const std::wstring& sModule, int nBitmap)
{
    if (m_pImages)
        return;
    // The plug-in's own picture only: another module's bitmap of that number is no icon of it.
    const std::wstring sPath = Win::FindResource(L"bitmap", nBitmap, sModule);
    Win::CBitmap bitmap;
    auto pImages = std::make_unique<Win::CImageList>();
    if (sPath.rfind(L":/res/" + sModule + L"/", 0) != 0 || !bitmap.LoadFromFile(sPath) ||
        !pImages->Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 5) || pImages->Add(&bitmap, 0x00FFFFFF) < 0)
        return;
    m_hIcon = pImages->ExtractIcon(0);
    m_pImages = std::move(pImages);
}

} // namespace QM::PluginKit
