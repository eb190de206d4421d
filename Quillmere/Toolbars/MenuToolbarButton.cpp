#include "Quillmere/Toolbars/MenuToolbarButton.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Kit/ToolBarImages.h"
#include "Polyglot/Polyglot.h"

using QM::Polyglot::CPolyglot;
using namespace Win;

CMenuToolbarButton::CMenuToolbarButton(QM::SDK::ICommandsStorage* pStorage, QM::SDK::ICommand* pCmd,
                                       bool bRegisterCommand)
    : m_pStorage(pStorage)
{
    QM_CHECK_ALIVE(pStorage);
    QM_CHECK_ALIVE(pCmd);
    SetText(CPolyglot::LoadStr(pCmd->GetCaption()));
    if (bRegisterCommand)
    {
        const QM::SDK::SCommandRecord record = pStorage->AddCommand(pCmd, 0);
        SetID(UINT(record.m_nId));
        SetImage(record.m_nImage);
    }
    else
    {
        Kit::CToolBarImages& images = Kit::CToolBarImages::Get();
        int nImage = -1;
        if (HICON hIcon = pCmd->GetImageResourceId())
            nImage = images.AddIcon(hIcon);
        else if (CBitmap* pBitmap = pCmd->GetIcon())
            nImage = images.AddBitmap(pBitmap);
        SetImage(nImage);
        pCmd->Release();
    }
    InsertEntry(SEntry{});
}

std::unique_ptr<Kit::CToolBarButton> CMenuToolbarButton::CreateEmpty() const
{
    return std::make_unique<CMenuToolbarButton>();
}

void CMenuToolbarButton::CopyFrom(const Kit::CToolBarButton& src)
{
    Kit::CToolBarMenuButton::CopyFrom(src);
    if (const auto* pMenu = dynamic_cast<const CMenuToolbarButton*>(&src))
        m_pStorage = pMenu->m_pStorage;
}

void CMenuToolbarButton::AddCommand(QM::SDK::ICommand* pCmd, int nPos, int nStyle)
{
    QM_CHECK_ALIVE(pCmd);
    const int nCount = int(GetEntries().size());
    if (!((nPos == -1) || ((0 <= nPos) && (nPos <= nCount))))
        throw QM::Base::CWorkError(
            std::string("(nPos == -1) || ((0 <= nPos) && (nPos <= m_listCommands.GetCount()))"), __LINE__,
            __FILE__);
    QM_CHECK_ALIVE(m_pStorage);
    const QM::SDK::SCommandRecord record = m_pStorage->AddCommand(pCmd, 0);
    SEntry entry;
    entry.nID = UINT(record.m_nId);
    entry.nImage = record.m_nImage;
    entry.sText = CPolyglot::LoadStr(pCmd->GetCaption());
    entry.nStyle = UINT(nStyle);
    entry.bUserButton = true;
    InsertEntry(entry, nPos);
}

boost::shared_ptr<QM::SDK::IMenuItem> CMenuToolbarButton::AddSubMenu(QM::SDK::ICommand*, int)
{
    throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
}

void CMenuToolbarButton::AddSeparator(int)
{
    // Wherever it was asked for, the separator goes at the end.
    InsertEntry(SEntry{});
}

void CMenuToolbarButton::RemoveItem(const std::wstring&)
{
    throw QM::Base::CNotImplementedYetError(__LINE__, __FILE__);
}

void CMenuToolbarButton::RemoveAll()
{
    RemoveAllEntries();
}
