#pragma once
// A multi-command: one command identifier whose work is done by a handler per child frame,
// so that one menu entry or button acts on whichever document frame is active. The handler
// of the current frame runs; without one nothing happens and the entry's state is left as
// it is. The current frame follows the activation signals of the frames; a frame's handler is
// detached and forgotten when the frame is destroyed.

#include "Interface/SDK/ICommandsStorage.h"

#include <boost/signals2/trackable.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace QM::SDK
{
class IView;
}
class IChildFrameEvents;

class CMultiCommandManager : public QM::SDK::IMultiCommandManager,
                             public QM::SDK::ICommand,
                             public boost::signals2::trackable
{
public:
    // pEvents (not owned, may be null) tells the active frame and the frames' signals; it must
    // outlive the multi-command.
    CMultiCommandManager(const std::vector<QM::SDK::SHotKey>& vHotKeys, const std::wstring& sCaption,
                         Win::HICON hIcon, Win::CBitmap* pBitmap, const std::wstring& sCommandName,
                         IChildFrameEvents* pEvents);
    ~CMultiCommandManager() override;
    CMultiCommandManager(const CMultiCommandManager&) = delete;
    CMultiCommandManager& operator=(const CMultiCommandManager&) = delete;

    // IMultiCommandManager
    void AddHandler(QM::SDK::IChildFrame* pKey, QM::SDK::IMultiCommandHandler* pHandler) override;

    // ICommand. Release forgets the handlers without telling them.
    void Release() override;
    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return m_vHotKeys; }
    std::wstring GetCaption() override { return m_sCaption; }
    Win::HICON GetImageResourceId() override { return m_hIcon; }
    Win::CBitmap* GetIcon() override { return m_pBitmap; }
    void Execute(int nArg) override;
    void UpdateUI(Win::CCmdUI* pCmdUI) override;
    std::wstring GetCommandName() override { return m_sCommandName; }
    std::wstring GetCategory() override { return L"-"; }
    std::intptr_t GetOwnerFrame() override { return 0; }
    int GetExtraData() override { return -1; }
    int SetId(int nId) override { return m_nWithdrawn = nId; }
    int GetId() override { return m_nWithdrawn; }

    QM::SDK::IChildFrame* GetCurrentFrame() const { return m_pCurrent; }
    void SetCurrentFrame(QM::SDK::IChildFrame* pFrame);
    void OnFrameDestroyed(QM::SDK::IChildFrame* pFrame);
    void OnViewCreated(QM::SDK::IView* pView);

private:
    void Follow(QM::SDK::IChildFrame* pFrame);
    QM::SDK::IMultiCommandHandler* CurrentHandler() const;

    std::vector<QM::SDK::SHotKey> m_vHotKeys;
    std::wstring m_sCaption;
    Win::HICON m_hIcon;
    Win::CBitmap* m_pBitmap;
    std::wstring m_sCommandName;
    int m_nWithdrawn = 0;
    QM::SDK::IChildFrame* m_pCurrent = nullptr;
    std::map<QM::SDK::IChildFrame*, QM::SDK::IMultiCommandHandler*> m_mapHandlers;
    // The frames whose activation and end this multi-command hears.
    std::set<QM::SDK::IChildFrame*> m_setFollowed;
    IChildFrameEvents* m_pEvents;
};
