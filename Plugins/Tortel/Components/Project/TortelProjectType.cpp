#include "Plugins/Tortel/Components/Project/TortelProjectType.h"

namespace Tortel
{

namespace
{

constexpr Win::UINT kIconBitmap = 2000;
constexpr Win::UINT kTypePicture = 2001;

} // namespace

void CTortelProjectType::Init(QM::SDK::IApplication* pApp)
{
    m_picture.Name(kTypePicture, L"Tortel");
    // The icon is drawn on grey (192, 192, 192), the colour that stands for transparent.
    Win::CBitmap icon;
    if (m_icons.Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 1) && icon.LoadBitmap(kIconBitmap, L"Tortel") &&
        m_icons.Add(&icon, Win::RGB(192, 192, 192)) >= 0)
        m_hIcon = m_icons.ExtractIcon(0);
    m_wizard.Init(pApp, &m_creator);
    m_creator.Init(pApp, &m_wizard);
}

int CTortelProjectType::CreateProject(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl)
{
    return m_wizard.Run(sName, sFolder, sUrl) ? 1 : 0;
}

} // namespace Tortel
