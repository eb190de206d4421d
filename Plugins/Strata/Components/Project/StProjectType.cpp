#include "Plugins/Strata/Components/Project/StProjectType.h"

namespace Strata
{

namespace
{

// The plug-in's icon (white stands for transparent) and the New Project dialog's picture.
constexpr Win::UINT kIconBitmap = 37101;
constexpr Win::UINT kTypePicture = 37102;

} // namespace

void CStProjectType::Init(QM::SDK::IApplication* pApp, CStrataTaskRunner* pRunner)
{
    m_picture.Name(kTypePicture, L"Strata");
    Win::CBitmap icon;
    if (m_icons.Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 1) && icon.LoadBitmap(kIconBitmap, L"Strata") &&
        m_icons.Add(&icon, Win::RGB(255, 255, 255)) >= 0)
        m_hIcon = m_icons.ExtractIcon(0);
    m_wizard.Init(pApp, &m_creator);
    m_creator.Init(pApp, &m_wizard, pRunner);
}

int CStProjectType::CreateProject(const std::wstring& sName, const std::wstring& sFolder, const std::wstring& sUrl)
{
    return m_wizard.Run(sName, sFolder, sUrl) ? 1 : 0;
}

} // namespace Strata
