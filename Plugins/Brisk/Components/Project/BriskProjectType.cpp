#include "Plugins/Brisk/Components/Project/BriskProjectType.h"

namespace Brisk
{

namespace
{

constexpr Win::UINT kIconBitmap = 1001;
constexpr Win::UINT kTypePicture = 1002;

} // namespace

void CBriskProjectType::Init(QM::SDK::IApplication* pApp, CBriskSettings* pSettings)
{
    m_picture.Name(kTypePicture, L"Brisk");
    // The icon is drawn on grey (192, 192, 192), the colour that stands for transparent, as the
    // plug-in's menu icon from the same picture.
    Win::CBitmap icon;
    if (m_icons.Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 1) && icon.LoadBitmap(kIconBitmap, L"Brisk") &&
        m_icons.Add(&icon, Win::RGB(192, 192, 192)) >= 0)
        m_hIcon = m_icons.ExtractIcon(0);
    m_wizard.Init(pApp, &m_creator);
    m_creator.Init(pApp, &m_wizard, pSettings);
}

int CBriskProjectType::CreateProject(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl)
{
    return m_wizard.Run(sName, sFolder, sUrl) ? 1 : 0;
}

} // namespace Brisk
