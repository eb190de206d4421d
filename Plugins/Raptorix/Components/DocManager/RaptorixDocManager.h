#pragma once
// The Raptorix plug-in's hook-up to documents and projects: every Volt parser document gets a
// Volt completion handler when the parser announces it, and the framework's library "Raptorix"
// is in the PHP code model while someone holds it: the "Autocomplete for ..." toggle, or the
// open project when it is a Raptorix project (its root "index.php" names the framework's
// namespace). The library is attached when the first holder takes it and detached when the last
// lets go, so closing a project never takes away what the toggle switched on, and the toggle's
// check mark never shows a library that is gone.

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>

namespace Win
{
struct HICON__;
using HICON = HICON__*;
} // namespace Win
namespace QM::SDK
{
class IApplication;
}
namespace QM::SyntaxParser
{
class ISynxDocument;
}
namespace QM::Projectory
{
class IProjectory;
}
namespace QM::PluginKit
{
class CTemplateWordsProvider;
}

class CRaptorixDocManager
{
public:
    // What of "index.php" the detection reads at most: a larger file is read that far.
    static constexpr std::size_t kIndexReadLimit = 1024 * 1024;

    CRaptorixDocManager() = default;
    CRaptorixDocManager(const CRaptorixDocManager&) = delete;
    CRaptorixDocManager& operator=(const CRaptorixDocManager&) = delete;
    ~CRaptorixDocManager() { Disconnect(); }

    // Keeps the application, the icon and the Volt words (the component's, for the run), and
    // follows the parser's new documents and the project manager's opens and closes. Nobody
    // holds the library afterwards. A component that is missing raises the storage's "Can't
    // find component" error, and the connections after it are not made.
    void Init(QM::SDK::IApplication* pApp, Win::HICON hIcon, const QM::PluginKit::CTemplateWordsProvider* pWords);
    // Follows nothing any more (the program ends, or starts again in this process).
    void Disconnect();

    // A parser document with a host and the mode name "Volt" (exactly) gets its Volt completion
    // handler; any other gets nothing.
    void OnDocumentCreated(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument);
    // The project holds the library when it is a Raptorix project (an open or a reload asks
    // again), and lets go when it is not.
    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    // The project lets go of the library.
    void OnProjectClosed(QM::Projectory::IProjectory* pProject);

    // The toggle takes or lets go of the library.
    void HoldByToggle(bool bHold) { Hold(m_bToggleHolds, bHold); }
    bool IsHeldByToggle() const { return m_bToggleHolds; }
    bool IsHeldByProject() const { return m_bProjectHolds; }

    // Whether the folder is a Raptorix project: its "index.php" (up to the first zero byte of
    // its first kIndexReadLimit bytes, compared as bytes) holds "new \Raptorix\" or
    // "Raptorix\". A missing or unreadable file is not one.
    static bool IsRaptorixProject(const std::wstring& sFolder);

private:
    void Hold(bool& bHolder, bool bHold);

    QM::SDK::IApplication* m_pApp = nullptr;
    Win::HICON m_hIcon = nullptr;
    const QM::PluginKit::CTemplateWordsProvider* m_pWords = nullptr;
    bool m_bToggleHolds = false;
    bool m_bProjectHolds = false;
    boost::signals2::scoped_connection m_created;
    boost::signals2::scoped_connection m_opened;
    boost::signals2::scoped_connection m_closed;
};
