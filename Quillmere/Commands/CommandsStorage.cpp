#include "Quillmere/Commands/CommandsStorage.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IApplication.h"
#include "Quillmere/Commands/ChildFrameEvents.h"
#include "Quillmere/Commands/CommandImages.h"
#include "Quillmere/Commands/MultiCommand.h"

#include <optional>

using QM::SDK::ICommand;
using QM::SDK::SCommandRecord;

CCommandsStorage::CCommandsStorage(QM::SDK::IQMRegistryManager* pSettings, IChildFrameEvents* pFrameEvents)
    : m_hotKeys(pSettings), m_pFrameEvents(pFrameEvents)
{
}

CCommandsStorage::~CCommandsStorage()
{
    // Withdrawn commands are released too: the storage held them all along.
    for (ICommand* pCmd : m_aCommands)
        QM::Base::SafeRelease(pCmd);
    for (auto& [nId, pMulti] : m_mapMulti)
        QM::Base::SafeRelease(static_cast<ICommand*>(pMulti));
    for (ICommand* pCmd : m_aTempCommands)
        QM::Base::SafeRelease(pCmd);
}

ICommand* CCommandsStorage::FindCommand(const std::wstring& sCaption)
{
    for (ICommand* pCmd : m_aCommands)
        if (QM::Base::IsAlive(pCmd) && pCmd->GetCaption() == sCaption)
            return pCmd;
    return nullptr;
}

std::vector<ICommand*> CCommandsStorage::GetCommands()
{
    return m_aCommands;
}

int CCommandsStorage::ImageOf(int nId) const
{
    return m_pImages ? m_pImages->GetCommandImage(nId) : -1;
}

SCommandRecord CCommandsStorage::FindEqual(ICommand*& pCmd)
{
    // Only the commands of the same name (a command's class, fixed) can be equal: they are
    // found by name rather than by comparing every command of the program with every one
    // before it. Their indices are in the order they were added, as the first match counts.
    const auto itSame = m_mapIndicesByName.find(pCmd->GetCommandName());
    if (itSame == m_mapIndicesByName.end())
        return {-1, 0, -1};
    // The new command's caption is asked for once: components add dozens of commands of one
    // class (placeholders, one per bookmark...), each compared with those before it. Commands
    // that are gone or withdrawn (for good) leave the list: the recent-files menu retires
    // commands at every file opened, and opening thousands of files made each new one look
    // through all those before.
    std::vector<std::size_t>& aSame = itSame->second;
    std::erase_if(aSame,
                  [this](std::size_t i)
                  { return !QM::Base::IsAlive(m_aCommands[i]) || m_aCommands[i]->GetId() != 0; });
    std::optional<std::wstring> sCaption;
    for (const std::size_t i : aSame)
    {
        ICommand* pHeld = m_aCommands[i];
        const int nId = m_nFirstId + int(i);
        if (pHeld == pCmd)
            return {ImageOf(nId), nId, -1};
        if (!sCaption)
            sCaption = pCmd->GetCaption();
        if (pHeld->GetCaption() == *sCaption && pHeld->GetOwnerFrame() == pCmd->GetOwnerFrame())
        {
            // The caller's object gives way to the one already registered.
            QM::Base::SafeRelease(pCmd);
            pCmd = pHeld;
            return {ImageOf(nId), nId, -1};
        }
    }
    return {-1, 0, -1};
}

SCommandRecord CCommandsStorage::AddCommand(ICommand*& pCmd, int)
{
    QM_CHECK_ALIVE(pCmd);
    if (const SCommandRecord found = FindEqual(pCmd); found.m_nId != 0)
        return found;

    m_mapIndicesByName[pCmd->GetCommandName()].push_back(m_aCommands.size());
    m_mapIndicesByOwner[pCmd->GetOwnerFrame()].push_back(m_aCommands.size());
    m_aCommands.push_back(pCmd);
    const int nId = m_nFirstId + int(m_aCommands.size()) - 1;
    int nImage = -1;
    if (m_pImages)
    {
        if (Win::HICON hIcon = pCmd->GetImageResourceId())
            nImage = m_pImages->AddCommandIcon(nId, hIcon);
        else if (Win::CBitmap* pBitmap = pCmd->GetIcon())
            nImage = m_pImages->AddCommandBitmap(nId, pBitmap);
    }
    m_hotKeys.AddCommand(pCmd, nId);
    return {nImage, nId, -1};
}

void CCommandsStorage::ReleaseAll()
{
    for (ICommand* pCmd : m_aTempCommands)
        QM::Base::SafeRelease(pCmd);
    m_aTempCommands.clear();
}

SCommandRecord CCommandsStorage::AddCommandNoImage(ICommand*& pCmd)
{
    QM_CHECK_ALIVE(pCmd);
    m_aTempCommands.push_back(pCmd);
    return {-1, m_nFirstTempId + int(m_aTempCommands.size()) - 1, pCmd->GetExtraData()};
}

QM::SDK::IMultiCommandManager*
CCommandsStorage::CreateMultiCommand(const std::vector<QM::SDK::SHotKey>& vHotKeys,
                                     const std::wstring& sCaption, Win::HICON hIcon, Win::CBitmap* pBitmap,
                                     int nCommandId, const std::wstring& sCommandName)
{
    if (m_mapMulti.count(nCommandId))
        throw CIdAlreadyExistsException();
    auto* pMulti = new CMultiCommandManager(vHotKeys, sCaption, hIcon, pBitmap, sCommandName, m_pFrameEvents);
    m_mapMulti.emplace(nCommandId, pMulti);
    return pMulti;
}

ICommand* CCommandsStorage::InRange(const std::vector<ICommand*>& aCommands, int nFirst, int nId)
{
    if (nId < nFirst || nId - nFirst >= int(aCommands.size()))
        return nullptr;
    return aCommands[std::size_t(nId - nFirst)];
}

ICommand* CCommandsStorage::GetCommandById(int nId)
{
    if (ICommand* pCmd = InRange(m_aCommands, m_nFirstId, nId))
        return pCmd;
    return InRange(m_aTempCommands, m_nFirstTempId, nId);
}

bool CCommandsStorage::ExecuteCommand(int nId)
{
    // A withdrawn command lets the identifier fall through to the next place.
    for (ICommand* pCmd :
         {InRange(m_aCommands, m_nFirstId, nId), InRange(m_aTempCommands, m_nFirstTempId, nId)})
    {
        if (!pCmd)
            continue;
        QM_CHECK_ALIVE(pCmd);
        if (pCmd->GetId() == 0)
        {
            pCmd->Execute(0);
            return true;
        }
    }
    if (const auto it = m_mapMulti.find(nId); it != m_mapMulti.end())
    {
        static_cast<ICommand*>(it->second)->Execute(0);
        return true;
    }
    return false;
}

bool CCommandsStorage::UpdateCommandUI(Win::CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return false;
    const int nId = int(pCmdUI->m_nID);
    if (ICommand* pCmd = InRange(m_aCommands, m_nFirstId, nId))
    {
        QM_CHECK_ALIVE(pCmd);
        if (pCmd->GetId() == 0)
        {
            pCmd->UpdateUI(pCmdUI);
            return true;
        }
    }
    if (const auto it = m_mapMulti.find(nId); it != m_mapMulti.end())
    {
        static_cast<ICommand*>(it->second)->UpdateUI(pCmdUI);
        return true;
    }
    return false;
}

void CCommandsStorage::WithdrawCommandsOf(std::intptr_t pOwner)
{
    // The frame's own commands, found by their owner: looking through every command the
    // program ever added, at every frame closed, made closing thousands of documents cost the
    // square of their number. A withdrawn command is withdrawn for good.
    const auto it = m_mapIndicesByOwner.find(pOwner);
    if (it == m_mapIndicesByOwner.end())
        return;
    for (const std::size_t i : it->second)
        if (ICommand* pCmd = m_aCommands[i]; QM::Base::IsAlive(pCmd) && pCmd->GetOwnerFrame() == pOwner)
            pCmd->SetId(1);
    m_mapIndicesByOwner.erase(it);
}

void CCommandsStorage::WithdrawCommand(ICommand* pCmd)
{
    for (ICommand* pHeld : m_aCommands)
        if (pHeld == pCmd && QM::Base::IsAlive(pHeld))
            pHeld->SetId(1);
}

// ---- The program's storage --------------------------------------------------------------------------

namespace
{

QM::SDK::IApplication* CheckedApp(QM::SDK::IApplication* pApp)
{
    QM_CHECK_ALIVE(pApp);
    return pApp;
}

} // namespace

CRegistryCommandsStorage::CRegistryCommandsStorage(QM::SDK::IApplication* pApp)
    : CRegistryCommandsStorage(CheckedApp(pApp), std::make_unique<CAppChildFrameEvents>(pApp))
{
}

CRegistryCommandsStorage::CRegistryCommandsStorage(QM::SDK::IApplication* pApp,
                                                   std::unique_ptr<IChildFrameEvents> pEvents)
    : CCommandsStorage(pApp->GetRegistryManager(), pEvents.get()), m_pApp(pApp), m_pEvents(std::move(pEvents))
{
}

CRegistryCommandsStorage::~CRegistryCommandsStorage() = default;
