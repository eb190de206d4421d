#pragma once
// What the semantic parser gathers file by file beside the behaviours: the names passed to
// render and setPathOfAlias (which file named which) and the layouts of the classes. The views
// keeper is filled on the parse threads and read on the user-interface thread, so every
// operation takes its lock; it is not saved with the project.

#include "Lib/xml/XmlSaxParser.h"
#include "Plugins/Brisk/Components/BriskBehaviors.h"

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <map>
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

namespace Brisk
{

using TBriskLayouts = std::map<std::wstring, std::wstring>;

class CBriskViewsKeeper
{
public:
    // The layouts of every class of the list are dropped, then the file's own are stored: a file
    // parsed again without a layout takes its classes' layouts away.
    void SetFileClasses(const std::vector<std::wstring>& aClasses, const TBriskLayouts& layouts);
    // The name (lower-cased) leads to the file; the file (its path lower-cased) to the name as
    // written. A file's later name replaces its earlier one there, while the earlier name still
    // leads to the file.
    void SetFileRenderName(const std::wstring& sPath, const std::wstring& sName);
    // The keys are passed lower-cased; empty when not known.
    std::wstring GetFileByName(const std::wstring& sKey);
    std::wstring GetClassLayout(const std::wstring& sClass);
    std::wstring GetNameByFile(const std::wstring& sKey);
    void Clear();

private:
    std::mutex m_lock;
    std::map<std::wstring, std::wstring> m_filesByName;
    std::map<std::wstring, std::wstring> m_namesByFile;
    TBriskLayouts m_layouts;
};

class CBriskDocManager;
class CBriskPathAliasResolver;

// Keeps a Brisk project's behaviour lists and path aliases in its project file, as the element
// "briskdata", so that a project opened again has them at once and the code model parses only
// the files changed since:
//
//   <briskdata>
//   \t<briskclass name="Post">
//   \t\t<behavior name="ts" class="TimestampBehavior"/>
//   \t</briskclass>
//   \t<briskpath aliace="shop" path="/srv/shop"/>
//   \t</briskdata>
//
// classes and aliases in the order of their names, every value escaped. Written when the code
// model drops the project's members (the project closes); read when the next project parse
// starts, on its worker, from the element taken as the project opened. When nothing could be
// read every file is parsed again, so that the semantic parsers build the stores from scratch.
//
// Only a Brisk project, or a project whose file already holds the element, gets it written; a
// project closed before its parse read the element, or during a first fill that did not end,
// keeps its file as it was.
class CBriskProjectDataLoader final : public QM::XML::IXmlElementHandler
{
public:
    CBriskProjectDataLoader() = default;
    ~CBriskProjectDataLoader() override;
    CBriskProjectDataLoader(const CBriskProjectDataLoader&) = delete;
    CBriskProjectDataLoader& operator=(const CBriskProjectDataLoader&) = delete;

    // Keeps the stores and connects to the project's opening and the code model's project
    // signals (the storage's error for a missing component).
    void Init(QM::SDK::IApplication* pApp, CBriskBehaviorsKeeper* pBehaviors, CBriskViewsKeeper* pViews,
              CBriskPathAliasResolver* pAliases, CBriskDocManager* pManager);
    // The stores alone, for a reader or writer of the element without a host.
    void Bind(CBriskBehaviorsKeeper* pBehaviors, CBriskViewsKeeper* pViews, CBriskPathAliasResolver* pAliases);
    void Disconnect();
    bool IsConnected() const;

    // The project opened (user-interface thread): its element, for the parse worker.
    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    // The project parse starts (its worker): the stores become what the element holds.
    void OnProjectParseStart();
    // The code model drops the project's members (user-interface thread): the stores go into the
    // project file and are emptied.
    void OnProjectDataCleared();
    // A running project parse was abandoned.
    void OnProjectParseAbandoned();
    // 1 while the last restore found nothing it could read: every file is parsed again.
    int IsDataMissing(const std::wstring& sPath) const;

    // The element's text for the given stores' contents, and the restore from a text, for the
    // callers above and a test on any thread. LoadMarkup answers whether the text was read whole.
    static std::wstring FormatElement(const TBriskBehaviorMap& byClass, const std::map<std::wstring, std::wstring>& aliases);
    // The markup in UTF-8, as the project file holds it; the wide form converts it.
    bool LoadMarkup(std::string_view sUtf8Markup);
    bool LoadMarkup(const std::wstring& sMarkup);

    IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement&) override {}
    // The values are decoded straight into the records (a large project's element has hundreds
    // of thousands).
    bool TakesUtf8Values() const override { return true; }
    // Held by value: never deleted by a reader.
    void Release() override {}

private:
    void ClearStores();

    CBriskDocManager* m_pManager = nullptr;
    CBriskBehaviorsKeeper* m_pBehaviors = nullptr;
    CBriskViewsKeeper* m_pViews = nullptr;
    CBriskPathAliasResolver* m_pAliases = nullptr;
    std::map<std::wstring, std::wstring> m_loadedAliases;
    TBriskBehaviorMap m_loadedClasses;
    TBriskBehaviors* m_pCurrentClass = nullptr;
    QM::SDK::IApplication* m_pApp = nullptr;
    std::atomic<int> m_nDataMissing{0};
    std::vector<boost::signals2::scoped_connection> m_aConnections;

    // The element as the project opened, and the state of this opening's parse: taken on the
    // user-interface thread, read on the worker.
    mutable std::mutex m_mutex;
    // In UTF-8, as the project file holds it: a quarter of the wide text.
    std::string m_sOpenedMarkup;
    bool m_bHadElement = false;
    bool m_bRestored = false;
    bool m_bAbandoned = false;
    bool m_bBriskAtStart = false;
};

} // namespace Brisk
