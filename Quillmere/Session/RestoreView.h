#pragma once
// The last session: which project and which files were open when the program closed, with
// each file's encoding, caret, folded blocks and tab group, reopened at the next start. The
// application calls it at three moments: RestoreSession at start-up (only when no file came
// on the command line), CollectState when the frame is asked to close (before the documents
// close) and SaveSession once they have closed and the close goes on.
//
// The records are stored by the recent-files manager's list of files open at exit; the last
// project by the recent-projects manager.

#include "Interface/SDK/IRecentFilesManager.h"

#include <boost/signals2/connection.hpp>

#include <list>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IDocument;
class IPreferenceVariable;
} // namespace QM::SDK

class CRestoreView
{
public:
    explicit CRestoreView(QM::SDK::IApplication* pApp);
    ~CRestoreView();
    CRestoreView(const CRestoreView&) = delete;
    CRestoreView& operator=(const CRestoreView&) = delete;

    // Registers "qm_restoreview" and, when it is on, reopens the last project and files (each
    // stored session at most once). bStartedWithArguments keeps the last project closed.
    // Whatever the option, activates the document that was active at the last close.
    void RestoreSession(bool bStartedWithArguments);
    // Takes the snapshot of the open documents (first tab group, then the second).
    void CollectState();
    // Stores the open project, the active document and the snapshot.
    void SaveSession();

    // The snapshot, for checks.
    std::vector<QM::SDK::SRecentFileInfo> GetSnapshot() const;

private:
    struct SEntry
    {
        QM::SDK::IDocument* pDocument = nullptr;
        QM::SDK::SRecentFileInfo info;
        boost::signals2::scoped_connection saved;
    };

    void OnDocumentSaved(QM::SDK::IDocument* pDocument);
    QM::SDK::IRecentFilesManager* Recent();

    std::wstring m_sLastProject;
    // The document active when the close began: the documents are gone when the session is saved.
    std::wstring m_sActiveAtClose;
    std::list<SEntry> m_aSnapshot;
    std::vector<QM::SDK::SRecentFileInfo> m_aLoaded;
    QM::SDK::IApplication* m_pApp;
    QM::SDK::IPreferenceVariable* m_pOption = nullptr;
};
