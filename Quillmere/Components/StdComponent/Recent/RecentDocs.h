#pragma once
// The recent-files and recent-projects submenus: one command per entry of the lists the
// settings store keeps, rebuilt whenever a list changes. Files also go into the drop-down of
// the main toolbar's open button. Choosing an entry opens the file in its remembered encoding,
// or the project through the project manager.

#include "Interface/SDK/ICommand.h"

#include <boost/signals2/connection.hpp>

#include <list>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IPreferenceVariable;
} // namespace QM::SDK
namespace QM::Encoding
{
class IEnc;
}

class CRecentDocs;

// One entry: its caption is the full path as stored.
class CRecentCmd : public QM::SDK::CEmptyCmd
{
public:
    // QM::Base::CAccessViolation when the owner is not alive.
    CRecentCmd(CRecentDocs* pOwner, const std::wstring& sPath, QM::Encoding::IEnc* pEnc, const std::wstring& sRemote);
    // The command storage and the owner both hold the command: whichever lets go last deletes
    // it, so neither a menu built earlier nor the storage is left with a dangling entry.
    void Release() override;
    // Nothing once the owner has gone.
    void Execute(int) override;
    std::wstring GetCommandName() override { return L"CRecentCmd"; }
    // The owner lets go: deletes the command when the storage has already released it.
    void ReleaseByOwner();
    // Whether the command opens that entry as it is now.
    bool IsFor(const std::wstring& sPath, QM::Encoding::IEnc* pEnc, const std::wstring& sRemote) const
    {
        return m_sCaption == sPath && m_pEnc == pEnc && m_sRemote == sRemote;
    }

private:
    CRecentDocs* m_pOwner;
    bool m_bReleased = false;
    QM::Encoding::IEnc* m_pEnc;
    std::wstring m_sRemote;
};

class CRecentDocs
{
public:
    virtual void Refill() = 0;
    virtual ~CRecentDocs();
    // Opens an entry: its path, encoding (null for projects) and remote path.
    virtual void OpenEntry(const std::wstring& sPath, QM::Encoding::IEnc* pEnc, const std::wstring& sRemote) = 0;

    // Puts the current commands into the submenu at that caption path of the main menu.
    void FillMenu(const std::list<std::wstring>& path);
    // Drops the first current command with exactly that caption, then refills.
    void RemoveCommand(const std::wstring& sPath);
    const std::vector<CRecentCmd*>& GetCommands() const { return m_aCurrent; }

    int m_nValid = 10;

protected:
    struct SEntry
    {
        std::wstring sPath;
        QM::Encoding::IEnc* pEnc = nullptr;
        std::wstring sRemote;
    };

    // QM::Base::CAccessViolation when the application is not alive.
    explicit CRecentDocs(QM::SDK::IApplication* pApp);
    // The entries become the current commands. The command of an entry listed before and
    // unchanged serves again, so a refill registers commands only for new entries; the
    // commands no longer listed retire.
    void SetEntries(const std::vector<SEntry>& aEntries);

    QM::SDK::IApplication* m_pApp;
    std::vector<boost::signals2::scoped_connection> m_aConnections;

private:
    // The current commands go to the retired ones, which live on with the owner but are
    // withdrawn from the command storage: a retired command is never listed again, and the
    // storage need not compare every new command with all the retired ones (a list refilled at
    // every file opened left thousands of them).
    void RetireCommands();

    std::vector<CRecentCmd*> m_aCurrent;
    std::vector<CRecentCmd*> m_aRetired;
};

class CRecentFiles : public CRecentDocs
{
public:
    // Must be made while the main menu is filled; pMaxRecent is not used.
    CRecentFiles(QM::SDK::IApplication* pApp, QM::SDK::IPreferenceVariable* pMaxRecent);
    void Refill() override;
    // A file that is gone says so and leaves the menu; the list keeps its entry.
    void OpenEntry(const std::wstring& sPath, QM::Encoding::IEnc* pEnc, const std::wstring& sRemote) override;

private:
    void OnNavigated();
};

class CRecentProjects : public CRecentDocs
{
public:
    CRecentProjects(QM::SDK::IApplication* pApp, QM::SDK::IPreferenceVariable* pMaxRecent);
    void Refill() override;
    // Reopens the project through the project manager ("IPMComponent"); a project that does
    // not open leaves the list silently.
    void OpenEntry(const std::wstring& sPath, QM::Encoding::IEnc* pEnc, const std::wstring& sRemote) override;
};

// The caption the submenus show for these keys ("RecentFiles", "RecentProjects").
std::wstring RecentMenuCaption(const std::string& sKey);
