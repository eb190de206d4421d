#include "Editor/Components/View/TextSettings.h"

#include "Editor/Components/View/CharInfo.h"
#include "Interface/Base/Check.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/IViewScreen.h"

#include <boost/bind/bind.hpp>

namespace QM::Editor
{

namespace
{

constexpr const char* kTextSettingsSource = "editor\\components\\view\\TextSettings";

void CheckSettingsAlive(bool bAlive, int nLine)
{
    QM::Base::CheckAlive(bAlive, nLine, kTextSettingsSource);
}

} // namespace

CTextSettings::CTextSettings(IViewScreen* pScreen, CCharInfo* pCharInfo, ISettings* pSettings)
    : m_pScreen(pScreen), m_pCharInfo(pCharInfo), m_pSettings(pSettings)
{
    CheckSettingsAlive(pScreen != nullptr && pScreen->GetTextScreen() != nullptr, __LINE__);
    CheckSettingsAlive(QM::Base::IsAlive(pCharInfo), __LINE__);
    CheckSettingsAlive(QM::Base::IsAlive(pSettings), __LINE__);
    // The metrics listen to sigFontChanged, raised first: they are rebuilt
    // before the users lay text out again.
    pSettings->sigFontChangedAfter.connect(boost::bind(&CTextSettings::OnSettingsChanged, this));
    pSettings->sigWordWrapChanged.connect(boost::bind(&CTextSettings::OnSettingsChanged, this));
    pSettings->sigTabSizeChanged.connect(boost::bind(&CTextSettings::OnSettingsChanged, this));
    pScreen->GetTextScreen()->sigTextRectChanged.connect(boost::bind(&CTextSettings::OnWidthChanged, this));
}

CTextSettings::~CTextSettings()
{
    m_nValid = 100;
}

void CTextSettings::AddUser(ITextSettingsUser* pUser)
{
    m_aUsers.push_back(pUser);
}

int CTextSettings::GetTextWidth()
{
    CheckSettingsAlive(m_pScreen->GetTextScreen() != nullptr, __LINE__);
    const Win::RECT rc = m_pScreen->GetTextScreen()->GetRect();
    return rc.Width() - m_pCharInfo->GetDefaultCharSize().cx;
}

ICharSizeInfo* CTextSettings::GetCharSizeInfo()
{
    return m_pCharInfo;
}

bool CTextSettings::GetWordWrap()
{
    CheckSettingsAlive(QM::Base::IsAlive(m_pSettings), __LINE__);
    return m_pSettings->GetWordWrap();
}

void CTextSettings::OnSettingsChanged()
{
    // A user may register another while it is told; it is told next time.
    const std::vector<ITextSettingsUser*> aUsers = m_aUsers;
    for (ITextSettingsUser* pUser : aUsers)
        pUser->OnTextSettingsChanged();
}

void CTextSettings::OnWidthChanged()
{
    const std::vector<ITextSettingsUser*> aUsers = m_aUsers;
    for (ITextSettingsUser* pUser : aUsers)
        pUser->OnTextWidthChanged();
}

} // namespace QM::Editor
