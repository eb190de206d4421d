#pragma once
// The CSS document opener binds the CSS texts a page uses into its inspector: the page's own
// style blocks and every ".css" file the page names (a link's address, an import, any attribute
// value or text that ends in ".css"), each with a content of its rules, a filler, a content
// filler manager and a view content manager, so that the rules that apply to an element are
// tied to the text the user edits; and it installs the changer through which an edit in the CSS
// pane goes back into that text. It rebinds whenever the page's source changed: what it made
// for files still named is kept, what it made for files no longer named goes, and the changer
// and observer of the last rebind are replaced, so that an edit is written once.
//
// CCSSIncludeManager is the preview component's list of the CSS parser documents opened
// without a view yet, by path. User-interface thread only.

#include "Lib/buffer/TextPoint.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/ContentFillerManager.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IDocument;
class IStandartView;
class IView;
struct IPathNavigator;
} // namespace QM::SDK

namespace QM::SyntaxParser
{
class ISynxDocument;
class ISynxDocumentManager;
} // namespace QM::SyntaxParser

namespace QM::PagePeek
{

class CBufferCSSCodeContent;
class CChangedRuleObserver;
class CDynCSSCodeContentFiller;
class CDynCSSCodeToBufferCSSDOMContentChanger;
class CDynCSSCodeViewContentManager;
class CHTMLCodeContent;
class CHTMLCodeViewContentManager;
class CHTMLDOMContent;
class CHTMLDOMToBufferCSSCodeContentFiller;
class CFrameStorage;
class CStaticCSSCodeContent;
class CStaticCSSCodeFiller;
class CStaticCSSCodeViewContentManager;
class CViewContentManagerStorage;

class CCSSDocOpener : public CContentFillerManagerHandlerImpl
{
public:
    static constexpr const char* kSource = "components\\Inspector\\ContentManagment\\ContentFillers\\CSSDocOpener";

    // None owned but what it makes. Makes the code side's buffer CSS content (given to the CSS
    // pane's filler) and its filler from the page's elements, added to the main manager.
    CCSSDocOpener(QM::SDK::IApplication* pApp, CContentFillerManager* pCSSManager, CContentFillerManager* pMainManager,
                  CHTMLCodeViewContentManager* pHTMLCodeManager, CViewContentManagerStorage* pStorage,
                  CFrameStorage* pFrame, CHTMLCodeContent* pHTMLCodeContent, CHTMLDOMContent* pDOMContent,
                  CDynCSSCodeViewContentManager* pDynManager, IHandlerStorage<IInspectorHandler>* pInspectorHandlers,
                  CNodeBindStorage* pBindStorage, std::shared_ptr<CDynCSSCodeContentFiller> pDynFiller);
    CCSSDocOpener(const CCSSDocOpener&) = delete;
    CCSSDocOpener& operator=(const CCSSDocOpener&) = delete;
    // Its connections go, then what it made; the documents it opened stay open.
    ~CCSSDocOpener() override;

    // The page's source changed.
    void OnContentChanged(IContent* pContent, std::shared_ptr<IContentNode> pRoot) override;

    // Linked .css files are opened later, by BindWaitingFiles: a theme's sheets hold thousands
    // of rules, and opening and parsing them competes with the browser laying the page out for
    // the first time, which is what the user is waiting to see. Meanwhile only the <style>
    // elements of the page's own source are bound; a pick that comes first opens the files
    // before it fills the pane, so its rules from them are there.
    void LeaveFilesForLater() { m_bFilesWaiting = true; }
    // Opens the files put off by LeaveFilesForLater (a full rebind); does nothing when none are.
    void BindWaitingFiles();
    bool AreFilesWaiting() const { return m_bFilesWaiting; }
    // A callable that runs BindWaitingFiles, safe to keep after the opener is destroyed.
    std::function<void()> WaitingFilesBinder();

    // The page's own style blocks and the files it names bound anew, then a new content changer
    // in place of the last one (over the changed-rule observer, made by the first full rebind).
    void Rebind(bool bFull);
    // The content of the page's own style blocks (made the first time, with its filler in the
    // main manager) read from the page's present parse; CCriticalError "pView != NULL" without
    // the page's source view.
    bool BindOwnDocument();
    // Every ".css" reference of the page, bound once each.
    bool OpenReferencedFiles();
    // The file the reference names, relative to the page's folder: bound when it is open or
    // exists. A reference that names no file (an address) binds nothing.
    void OpenCSSFile(const std::wstring& sReference);
    void OnCSSDocumentClosed(QM::SDK::IDocument* pDocument);

    // Longer than ".css", with its first ".css" at its end.
    static bool IsCSSReference(const std::wstring& sText);

    CBufferCSSCodeContent* GetBufferCSSCodeContent() const { return m_pBufferCode.get(); }
    CHTMLDOMToBufferCSSCodeContentFiller* GetDOMToCodeFiller() const { return m_pDOMToCode.get(); }
    CChangedRuleObserver* GetObserver() const { return m_pObserver.get(); }
    CDynCSSCodeToBufferCSSDOMContentChanger* GetContentChanger() const { return m_pContentChanger.get(); }
    CStaticCSSCodeContent* GetOwnContent() const { return m_pOwnContent.get(); }
    const std::vector<CStaticCSSCodeContent*>& GetStaticContents() const { return m_aStaticContents; }
    // The documents bound for the page's files, in the order of the last rebind.
    std::vector<QM::SDK::IDocument*> GetOpenedDocuments() const;
    // The view content manager of a bound document; null for another.
    CStaticCSSCodeViewContentManager* FindManager(QM::SDK::IDocument* pDocument) const;

private:
    // What one bound file has.
    struct SFile
    {
        QM::SDK::IDocument* pDocument = nullptr;
        std::unique_ptr<CContentFillerManager> pManager;
        CStaticCSSCodeViewContentManager* pViewManager = nullptr; // owned by the storage
        CStaticCSSCodeContent* pContent = nullptr;
        std::shared_ptr<CStaticCSSCodeFiller> pFiller;
        boost::signals2::scoped_connection closed;
    };

    // Hears every bound file's refill (on its manager's broadcast list).
    class CSheetFilled : public CContentFillerManagerHandlerImpl
    {
    public:
        explicit CSheetFilled(CCSSDocOpener* pOpener) : m_pOpener(pOpener) { m_nEnabled = 1; }
        void OnContentFilled(IContent*, std::shared_ptr<IContentNode>) override { m_pOpener->OnSheetFilled(); }

    private:
        CCSSDocOpener* m_pOpener;
    };

    // A bound file refilled from its parse: once its refresh is over, the CSS pane's element is
    // shown again from the file's new rules (an element selected before the parse of the
    // file's last edit came was built from the rules before it), unless the pane was edited
    // since, or the page is being filled or built, which shows the element itself at its end.
    void OnSheetFilled();
    void DropFile(SFile& file);
    QM::SDK::IStandartView* PageView() const;
    // The page's source between two positions; empty for a range that is none.
    std::wstring TextBetween(QM::Base::CTextPoint from, QM::Base::CTextPoint to) const;
    std::wstring PagePath() const;

    std::vector<CStaticCSSCodeContent*> m_aStaticContents;
    std::vector<std::unique_ptr<SFile>> m_aFiles;
    QM::SDK::IPathNavigator* m_pPathNavigator;
    CContentFillerManager* m_pCSSManager;
    CContentFillerManager* m_pMainManager;
    QM::SDK::IApplication* m_pApp;
    CViewContentManagerStorage* m_pStorage;
    CFrameStorage* m_pFrame;
    CHTMLCodeContent* m_pHTMLCode;
    CHTMLDOMContent* m_pDOM;
    CDynCSSCodeViewContentManager* m_pDynManager;
    IHandlerStorage<IInspectorHandler>* m_pInspectorHandlers;
    CNodeBindStorage* m_pBindStorage;
    std::unique_ptr<CBufferCSSCodeContent> m_pBufferCode;
    std::shared_ptr<CHTMLDOMToBufferCSSCodeContentFiller> m_pDOMToCode;
    std::unique_ptr<CChangedRuleObserver> m_pObserver;
    std::shared_ptr<CDynCSSCodeContentFiller> m_pDynFiller;
    CHTMLCodeViewContentManager* m_pHTMLCodeManager;
    std::unique_ptr<CStaticCSSCodeContent> m_pOwnContent;
    std::shared_ptr<CStaticCSSCodeFiller> m_pOwnFiller;
    std::shared_ptr<CDynCSSCodeToBufferCSSDOMContentChanger> m_pContentChanger;
    // The files named by the rebind under way, by path.
    std::vector<std::wstring> m_aBound;
    bool m_bFilesWaiting = false;
    CSheetFilled m_sheetFilled{this};
    // Gone with the opener: a show asked for after a refill comes a turn later.
    std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);
};

class CCSSIncludeManager
{
public:
    CCSSIncludeManager() = default;
    CCSSIncludeManager(const CCSSIncludeManager&) = delete;
    CCSSIncludeManager& operator=(const CCSSIncludeManager&) = delete;

    // Follows the manager's new documents from now on.
    void Init(QM::SyntaxParser::ISynxDocumentManager* pManager);
    // A ".css" document (its first ".css" at the end of its path) is listed until a view shows it.
    void OnDocumentInitialized(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument);
    void OnHostViewAttached(QM::SDK::IView* pView);

    // The listed document of the path; null for none or one that is gone.
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> Find(const std::wstring& sPath) const;
    std::size_t GetCount() const { return m_documents.size(); }

private:
    struct SEntry
    {
        std::weak_ptr<QM::SyntaxParser::ISynxDocument> pDocument;
        boost::signals2::scoped_connection view;
    };
    std::map<std::wstring, SEntry> m_documents;
    QM::SyntaxParser::ISynxDocumentManager* m_pManager = nullptr;
    boost::signals2::scoped_connection m_initialized;
};

} // namespace QM::PagePeek
