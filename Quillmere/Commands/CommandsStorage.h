#pragma once
// The command storage of the main frame (see Interface/SDK/ICommandsStorage.h): it numbers
// the commands, registers their images and hot keys, routes a chosen identifier to the
// command's Execute and its state request to UpdateUI, and keeps the multi-commands.
//
// A withdrawn command (GetId non-zero: its owner frame went away, or its toolbar dropped it)
// keeps its identifier but is neither executed nor updated; its identifier falls through to
// the multi-commands and then to the frame's own routing.

#include "Interface/SDK/ICommandsStorage.h"
#include "Quillmere/Commands/HotKeyManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IQMRegistryManager;
} // namespace QM::SDK

class CMultiCommandManager;
class ICommandImages;
class IChildFrameEvents;

class CCommandsStorage : public QM::SDK::ICommandsStorage
{
public:
    // pSettings keeps the hot keys (null: not kept); pFrameEvents lets multi-commands follow
    // the active child frame (null: they act through no handler). Neither is owned; both
    // must outlive the storage.
    CCommandsStorage(QM::SDK::IQMRegistryManager* pSettings, IChildFrameEvents* pFrameEvents);
    // Releases every command it holds that is still alive.
    ~CCommandsStorage() override;
    CCommandsStorage(const CCommandsStorage&) = delete;
    CCommandsStorage& operator=(const CCommandsStorage&) = delete;

    // The frame owns the storage.
    void Release() override {}

    // ICommandsStorage
    QM::SDK::ICommand* FindCommand(const std::wstring& sCaption) override;
    std::vector<QM::SDK::ICommand*> GetCommands() override;
    // CAccessViolation when the command is not alive.
    QM::SDK::SCommandRecord AddCommand(QM::SDK::ICommand*& pCmd, int nReserved = 0) override;
    void ReleaseAll() override;
    QM::SDK::SCommandRecord AddCommandNoImage(QM::SDK::ICommand*& pCmd) override;
    QM::SDK::IMultiCommandManager* CreateMultiCommand(const std::vector<QM::SDK::SHotKey>& vHotKeys,
                                                      const std::wstring& sCaption, Win::HICON hIcon,
                                                      Win::CBitmap* pBitmap, int nCommandId,
                                                      const std::wstring& sCommandName) override;

    CHotKeyManager* GetHotKeyManager() { return &m_hotKeys; }
    void SetFirstCommandId(int nId) { m_nFirstId = nId; }
    void SetFirstTemporaryCommandId(int nId) { m_nFirstTempId = nId; }
    int GetFirstCommandId() const { return m_nFirstId; }
    int GetFirstTemporaryCommandId() const { return m_nFirstTempId; }
    // Where command images go (not owned; null: commands get no image).
    void SetCommandImages(ICommandImages* pImages) { m_pImages = pImages; }

    // Runs the command of the identifier; false when the identifier is none of the storage's
    // (or only withdrawn commands have it), so the frame's routing goes on. CAccessViolation
    // when the command is no longer alive.
    bool ExecuteCommand(int nId);
    // Lets the command of pCmdUI->m_nID set its state; false as above. Temporary commands
    // are not asked.
    bool UpdateCommandUI(Win::CCmdUI* pCmdUI);
    // Withdraws every image command whose owner frame is pOwner (a child frame that closes).
    void WithdrawCommandsOf(std::intptr_t pOwner);
    // Withdraws this very command (a toolbar dropped its button).
    void WithdrawCommand(QM::SDK::ICommand* pCmd);
    void RebuildAccelerators() { m_hotKeys.RebuildAccelerators(); }

    // The command of an identifier of either range; null when there is none.
    QM::SDK::ICommand* GetCommandById(int nId);

protected:
    // The registration of an equal command already held; identifier 0 when there is none.
    QM::SDK::SCommandRecord FindEqual(QM::SDK::ICommand*& pCmd);
    int ImageOf(int nId) const;
    // The command of the identifier in a range; null outside it.
    static QM::SDK::ICommand* InRange(const std::vector<QM::SDK::ICommand*>& aCommands, int nFirst, int nId);

private:
    std::vector<QM::SDK::ICommand*> m_aCommands;
    // The indices in m_aCommands of each command name, as each was added.
    std::unordered_map<std::wstring, std::vector<std::size_t>> m_mapIndicesByName;
    // The indices of the commands that a frame owns, by the frame (0: the application's), until
    // they are withdrawn.
    std::unordered_map<std::intptr_t, std::vector<std::size_t>> m_mapIndicesByOwner;
    std::vector<QM::SDK::ICommand*> m_aTempCommands;
    std::map<int, CMultiCommandManager*> m_mapMulti;
    CHotKeyManager m_hotKeys;
    int m_nFirstId = QM::SDK::kFirstImageCommandId;
    int m_nFirstTempId = QM::SDK::kFirstTemporaryCommandId;
    ICommandImages* m_pImages = nullptr;
    IChildFrameEvents* m_pFrameEvents;
};

// The storage of the running program: hot keys in the application's settings store,
// multi-commands following the application's views and child frames.
class CRegistryCommandsStorage : public CCommandsStorage
{
public:
    // CAccessViolation when the application is not alive.
    explicit CRegistryCommandsStorage(QM::SDK::IApplication* pApp);
    ~CRegistryCommandsStorage() override;

    QM::SDK::IApplication* GetApplication() const { return m_pApp; }

private:
    CRegistryCommandsStorage(QM::SDK::IApplication* pApp, std::unique_ptr<IChildFrameEvents> pEvents);

    QM::SDK::IApplication* m_pApp;
    std::unique_ptr<IChildFrameEvents> m_pEvents;
};
