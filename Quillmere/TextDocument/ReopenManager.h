#pragma once
// Notices that files open in the editor were changed by another program and offers to reload
// them. Every document the document manager opens is watched: its file's modification time,
// size and CRC-32. Each activation of a text view asks for one check on the next tick of the
// main frame's timer; the changed files are listed in one question, Yes reloads them (the caret
// stays where it was), No leaves the editor's text as it is. Components that write files
// themselves bracket that with Suspend and Resume, or exclude paths.

#include "Lib/helpers/ConnectionList.h"
#include "Interface/Base/ITimer.h"
#include "Interface/SDK/IReopenManager.h"

#include <boost/signals2/connection.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IDocManager;
class IDocument;
class IView;
} // namespace QM::SDK

class CReopenManager : public QM::SDK::IReopenManager, public QM::Base::ITimerHandler
{
public:
    // What is known of a watched file.
    struct SWatch
    {
        QM::SDK::IDocument* pDocument = nullptr;
        std::chrono::system_clock::time_point tModified;
        std::uint64_t nSize = 0;
        int bDeclined = 0;
        std::uint32_t nCrc = 0;
    };

    CReopenManager();
    ~CReopenManager() override;
    CReopenManager(const CReopenManager&) = delete;
    CReopenManager& operator=(const CReopenManager&) = delete;

    // Watches what the document manager opens; the application finds the main frame's timers.
    void Init(QM::SDK::IDocManager* pDocManager, QM::SDK::IApplication* pApp);

    // IReopenManager
    void Suspend() override { m_bSuspended = true; }
    void Resume() override;
    void RequestCheck(int nIgnored = 0) override;
    void RemoveIgnoredPath(const std::wstring& sPath) override;
    void AddIgnoredPath(const std::wstring& sPath) override;
    void StopWatching(const std::wstring& sPath) override;

    // ITimerHandler: the check.
    void OnTimer() override;
    Win::UINT GetPeriod() override { return 1; }
    std::wstring GetName() override { return L"ReopenManager"; }

    // Every activation of the view asks for a check.
    void OnViewCreated(QM::SDK::IView* pView);
    void OnDocumentOpened(QM::SDK::IDocument* pDocument);
    void OnDocumentClosing(QM::SDK::IDocument* pDocument);
    void OnDocumentSaved(QM::SDK::IDocument* pDocument);
    void OnDocumentRenamed(QM::SDK::IDocument* pDocument, const std::wstring& sOldPath);

    // The check itself, without the timer.
    void Check();

    // CRC-32 of IEEE 802.3 over the whole file; false for a file that cannot be read.
    static bool ComputeCrc(const std::wstring& sPath, std::uint32_t& nCrc);
    static std::uint32_t Crc32(const void* pData, std::size_t nBytes, std::uint32_t nCrc = 0);

    const std::map<std::wstring, SWatch>& GetWatched() const { return m_watched; }
    bool IsCheckPending() const { return m_bCheckPending; }

private:
    // The file's time, size and CRC as they are now; false when it cannot be read.
    static bool ReadState(const std::wstring& sPath, SWatch& state);
    void Watch(QM::SDK::IDocument* pDocument);
    void Reload(const std::wstring& sPath);
    // Every entry of m_watched goes in and out through these, which count each document's
    // entries: a closing document whose entries are all found by its path needs no search.
    void Remember(const std::wstring& sPath, const SWatch& watch);
    void Forget(std::map<std::wstring, SWatch>::iterator it);

    QM::SDK::IDocManager* m_pDocManager = nullptr;
    QM::SDK::IApplication* m_pApp = nullptr;
    std::map<std::wstring, SWatch> m_watched;
    std::unordered_map<const QM::SDK::IDocument*, int> m_entriesOf; // entries of m_watched per document
    std::vector<std::wstring> m_aIgnored;
    bool m_bCheckPending = false;
    bool m_bSuspended = false;
    bool m_bChecking = false;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
    QM::Helpers::CConnectionList m_documentConnections; // to each watched document
};
