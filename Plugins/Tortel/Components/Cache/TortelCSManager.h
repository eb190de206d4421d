#pragma once
// Keeps a Tortel project's behaviours and view helpers in its project file, as the element
// "torteldata", so that a project opened again has them without parsing every file:
//
//   <torteldata>
//   <behaviors name="Post">
//   <behavior name="Containable"/>
//   </behaviors>
//   <helpers name="PostsController">
//   <helper name="Html"/>
//   </helpers>
//   </torteldata>
//
// one tag a line, groups in the order of their names, every value escaped. Written when the code
// model puts the project's members away (the project closes); read when the next project parse
// starts, on the parse worker, from the markup taken as the project opened (the project manager
// is the user-interface thread's). Until a project has the element, every file is parsed again
// at each project parse, so that the components parsers fill the stores.
//
// A project closed before its parse read the element, or during the first parse that fills the
// stores, keeps its file as it was: the element, or none, and then every file is parsed again.
// A project that is no Tortel project and never had the element is left alone: its file gets no
// element and its files are not parsed again for one.
//
// Load runs on the worker while Save and Clear run on the user-interface thread, and a close
// while the parse runs brings them together: the three take one lock.

#include "Lib/xml/XmlSaxParser.h"
#include "Plugins/Tortel/Components/SemanticParser/TortelNameStore.h"

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::Projectory
{
class IProjectory;
}

class CTortelCSManager final : public QM::XML::IXmlElementHandler
{
public:
    CTortelCSManager() = default;
    ~CTortelCSManager() override;
    CTortelCSManager(const CTortelCSManager&) = delete;
    CTortelCSManager& operator=(const CTortelCSManager&) = delete;

    // Keeps the three and connects to the code model's four project signals and to the
    // project's opening (the storage's error for a missing component).
    void Init(QM::SDK::IApplication* pApp, std::shared_ptr<CTortelNameStore> pBehaviours,
              std::shared_ptr<CTortelHelperStore> pHelpers);
    // The stores alone, for a reader or writer of the element without a host.
    void Bind(std::shared_ptr<CTortelNameStore> pBehaviours, std::shared_ptr<CTortelHelperStore> pHelpers);
    void Disconnect();
    bool IsConnected() const;

    // The project opened: its element, read now for the parse worker's Load.
    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    // The project parse starts (worker): the stores become what the element holds; without a
    // readable element they stay, and every file is parsed again.
    void Load();
    // The project closes: what the stores hold now is what Save writes, as the hook-up empties
    // them at the close, before the code model puts the members away.
    void OnProjectClosing();
    // The project's members are put away: the stores go into the project file.
    void Save();
    // A running project parse was abandoned: what a Load had read is dropped.
    void Clear();
    // Whether an unchanged file must be parsed again.
    bool IsRebuildNeeded(const std::wstring& sPath) const;

    // Load's work on the given markup, and the element Save writes; for Save's and Load's
    // callers and a test of them on any thread.
    // The markup in UTF-8, as the project file holds it; the wide form converts it.
    void LoadMarkup(std::string_view sUtf8Markup);
    void LoadMarkup(const std::wstring& sMarkup);
    std::wstring FormatElement();
    static std::wstring FormatElement(const TTortelGroups& behaviours, const TTortelGroups& helpers);

    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement& element) override;
    // Held by value: never deleted by a reader.
    void Release() override {}

private:
    std::wstring FormatLocked();
    void LoadLocked(std::string_view sUtf8Markup);

    QM::SDK::IApplication* m_pApp = nullptr;
    std::shared_ptr<CTortelNameStore> m_pBehaviours;
    std::shared_ptr<CTortelHelperStore> m_pHelpers;
    std::vector<boost::signals2::scoped_connection> m_aConnections;

    // Load, Save and Clear, and the members below.
    std::mutex m_mutex;
    // In UTF-8, as the project file holds it: a quarter of the wide text.
    std::string m_sOpenedMarkup;
    // The element taken as the project closed, for Save.
    std::wstring m_sClosingElement;
    // The project began to close (Save, or the next opening, ends it); and whether this opening's
    // run had read the element by then.
    bool m_bClosing = false;
    bool m_bClosedLoaded = false;
    // The open project is a Tortel project, or its file has the element.
    bool m_bKeep = false;
    // This opening's project parse has read the element (or found none), and was abandoned:
    // stores that never heard of the element, or a first fill that did not end, are not what
    // the project holds, and writing them would lose what the file has.
    bool m_bLoaded = false;
    bool m_bAbandoned = false;
    std::wstring m_sBehaviourGroup;
    std::wstring m_sHelperGroup;
    TTortelGroups m_behaviours;
    TTortelGroups m_helpers;
    TTortelNames m_aCurrent;
    std::atomic<int> m_nRebuild{0};
};
