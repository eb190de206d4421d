#include "Plugins/MySQL/DbDeskDocument.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IView.h"
#include "Win/Gui/Messages.h"

namespace DbDesk
{

CDbDeskDocument::CDbDeskDocument(QM::SDK::IApplication* pApplication) : m_pApplication(pApplication) {}

CDbDeskDocument::~CDbDeskDocument() = default;

QM::SDK::IStandartView* CDbDeskDocument::GetActiveView()
{
    if (!m_pApplication)
        return nullptr;
    try
    {
        return dynamic_cast<QM::SDK::IStandartView*>(m_pApplication->GetActiveView());
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

void CDbDeskDocument::Activate()
{
    if (m_pFrame)
        m_pFrame->ActivateFrame(Win::SW_SHOW);
}

std::wstring CDbDeskDocument::GetTitle()
{
    const std::wstring& sPath = Win::CDocument::GetPathName();
    return sPath.empty() ? GetPathName() : sPath;
}

std::wstring CDbDeskDocument::GetPathName()
{
    const std::wstring& sPath = Win::CDocument::GetPathName();
    if (!sPath.empty())
        return sPath;
    std::wstring s = Win::CDocument::GetTitle();
    const std::size_t nFirst = s.find_first_not_of(L'*');
    if (nFirst == std::wstring::npos)
        return {};
    s.erase(0, nFirst);
    s.erase(s.find_last_not_of(L'*') + 1);
    return s;
}

bool CDbDeskDocument::Close()
{
    if (!CanClose())
        return false;
    OnCloseDocument();
    return true;
}

void CDbDeskDocument::NotifyFrameCreating(QM::SDK::IChildFrame* pFrame)
{
    m_pFrame = pFrame;
}

CDbDeskDocument::ComponentPtr CDbDeskDocument::GetComponent(const std::wstring&)
{
    throw QM::Base::CNotImplementedYetError(96, "mysql\\components\\sqlquerydocument\\DbDeskDocument");
}

void CDbDeskDocument::AssignPath(const std::wstring& sPath)
{
    const std::wstring sTitle = Win::CDocument::GetTitle();
    Win::CDocument::SetPathName(sPath, false);
    Win::CDocument::SetTitle(sTitle);
}

} // namespace DbDesk
