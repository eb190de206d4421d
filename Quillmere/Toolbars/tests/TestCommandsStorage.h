#pragma once
// A small command storage for the toolbar tests: identifiers from 20000 in registration order,
// equal commands (name, caption, owner frame) replaced by the one held, images into the kit's
// shared list. It stands in until the frame owns the program's own storage.

#include "Interface/SDK/ICommandsStorage.h"
#include "Kit/ToolBarImages.h"

#include <vector>

class CTestCommandsStorage : public QM::SDK::ICommandsStorage
{
public:
    ~CTestCommandsStorage() override
    {
        for (QM::SDK::ICommand* pCmd : m_aCommands)
            QM::Base::SafeRelease(pCmd);
    }
    void Release() override {}

    QM::SDK::ICommand* FindCommand(const std::wstring& sCaption) override
    {
        for (QM::SDK::ICommand* pCmd : m_aCommands)
            if (pCmd->GetCaption() == sCaption)
                return pCmd;
        return nullptr;
    }
    std::vector<QM::SDK::ICommand*> GetCommands() override { return m_aCommands; }
    QM::SDK::SCommandRecord AddCommand(QM::SDK::ICommand*& pCmd, int) override
    {
        for (std::size_t i = 0; i < m_aCommands.size(); ++i)
        {
            QM::SDK::ICommand* pHeld = m_aCommands[i];
            if (pHeld->GetId() != 0)
                continue;
            if (pHeld != pCmd && (pHeld->GetCommandName() != pCmd->GetCommandName() ||
                                  pHeld->GetCaption() != pCmd->GetCaption() ||
                                  pHeld->GetOwnerFrame() != pCmd->GetOwnerFrame()))
                continue;
            if (pHeld != pCmd)
                pCmd->Release();
            pCmd = pHeld;
            const int nId = QM::SDK::kFirstImageCommandId + int(i);
            return {Kit::CToolBarImages::Get().GetCommandImage(Win::UINT(nId)), nId, -1};
        }
        m_aCommands.push_back(pCmd);
        const int nId = QM::SDK::kFirstImageCommandId + int(m_aCommands.size()) - 1;
        int nImage = -1;
        if (pCmd->GetImageResourceId())
            nImage = Kit::CToolBarImages::Get().AddIcon(pCmd->GetImageResourceId());
        else if (pCmd->GetIcon())
            nImage = Kit::CToolBarImages::Get().AddBitmap(pCmd->GetIcon());
        Kit::CToolBarImages::Get().SetCommandImage(Win::UINT(nId), nImage, true);
        return {nImage, nId, -1};
    }
    void ReleaseAll() override {}
    QM::SDK::SCommandRecord AddCommandNoImage(QM::SDK::ICommand*& pCmd) override
    {
        return AddCommand(pCmd, 0);
    }
    QM::SDK::IMultiCommandManager* CreateMultiCommand(const std::vector<QM::SDK::SHotKey>&,
                                                      const std::wstring&, Win::HICON, Win::CBitmap*, int,
                                                      const std::wstring&) override
    {
        return nullptr;
    }

private:
    std::vector<QM::SDK::ICommand*> m_aCommands;
};
