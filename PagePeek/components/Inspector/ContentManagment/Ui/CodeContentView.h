#pragma once
// The controllers of the inspector's code panes: each keeps its pane's content in step with the
// text of the pane's editor view. A change of the text announces that the content is changing;
// the parse that follows rebuilds the content from the parser's tree of the pane's language and
// announces that it changed, which drives the refresh machine. The CSS pane's controller also
// hands every change of its text to the changed-rule observers first. Every connection is a
// boost::bind to the trackable controller, so none outlives it. User-interface thread only.

#include "Interface/PagePeek/ICodeContentHandler.h"
#include "Lib/handlers/HandlerStorage.h"
#include "PagePeek/components/Inspector/ContentManagment/InspectorException.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <memory>
#include <string>

namespace QM::Editor
{
class IViewEdit;
class IWnd;
} // namespace QM::Editor

namespace QM::SDK
{
class IDocument;
class IStandartView;
} // namespace QM::SDK

namespace QM::SyntaxParser
{
class ISemanticParserBase;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace QM::PagePeek
{

class CCodeContentImpl;
class CCodeContentNavigator;

// The view's edit view; null for no view or a view whose editor is gone.
QM::Editor::IViewEdit* ViewEditOf(QM::SDK::IStandartView* pView);

class CContentFillerManager;
class CFrameStorage;
class IContentFiller;

// The pane's parser document has no parser of the pane's language.
class CNoSuchSynxDataException : public CInspectorException
{
public:
    explicit CNoSuchSynxDataException(const std::wstring& sMessage = {}, int nLine = 0,
                                      const std::string& sFile = {})
        : CInspectorException(L"No such synx data:\r\n%s\r\n", sMessage, nLine, sFile)
    {
    }
    CNoSuchSynxDataException(const CNoSuchSynxDataException&) = default;
};

class CContentViewController : public IContentFillerManagerHandler, public boost::signals2::trackable
{
public:
    // The window of the view's edit view, when it has one.
    explicit CContentViewController(QM::SDK::IStandartView* pView);

    bool IsEnabled() override { return true; }
    void OnContentFilled(IContent*, std::shared_ptr<IContentNode>) override {}
    void OnContentChanging(IContent*, std::shared_ptr<IContentNode>) override {}
    void OnContentChanged(IContent*, std::shared_ptr<IContentNode>) override {}
    virtual void Attach() = 0;
    virtual void OnNavigatorStarted() = 0;

    QM::Editor::IWnd* GetWnd() const { return m_pWnd; }

protected:
    QM::Editor::IWnd* m_pWnd = nullptr;
};

class CParserController
{
public:
    static constexpr const char* kSource = "components\\Inspector\\ContentManagment\\Ui\\CodeContentView";

    virtual ~CParserController() = default;
    // The parser document of the view's document; a view without a host text document is a
    // failed check ("pDoc").
    virtual std::shared_ptr<QM::SyntaxParser::ISynxDocument> GetParserDocument() = 0;
    virtual void ConnectDocumentSaved() = 0;
    virtual void OnParsed(QM::SyntaxParser::ISynxDocument* pDocument) = 0;
    // The parsed flag cleared and the next parse's end awaited, once.
    virtual void ConnectParser() = 0;
    // The first semantic parser of the language, exactly by name; null for none or on failure.
    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> FindSemanticParser(const std::wstring& sLanguage);

    bool IsParsed() const { return m_nParsed != 0; }
    bool IsParserConnected() const { return m_parser.connected(); }
    const std::wstring& GetLanguage() const { return m_sLanguage; }

protected:
    explicit CParserController(std::wstring sLanguage) : m_sLanguage(std::move(sLanguage)) {}

    boost::signals2::scoped_connection m_parser;
    int m_nParsed = 0;
    std::wstring m_sLanguage;
};

class CCodeContentViewController : public CContentViewController, public CParserController
{
public:
    CCodeContentViewController(QM::SDK::IStandartView* pView, CContentFillerManager* pManager,
                               CCodeContentImpl* pContent, std::wstring sLanguage);

    std::shared_ptr<QM::SyntaxParser::ISynxDocument> GetParserDocument() override;
    void ConnectDocumentSaved() override;
    void ConnectParser() override;
    // The parsed flag set and the hook let go; the content rebuilt and announced as changed.
    void OnParsed(QM::SyntaxParser::ISynxDocument* pDocument) override;
    // The document buffer's change notice, once.
    virtual void ConnectBufferChanges();
    // After a parse was taken over, a save announces the content changed again; a filler given
    // as the link reloads from the saved path.
    virtual void OnDocumentSaved(QM::SDK::IDocument* pDocument);
    // The content in state 1 (edited) from 0, the parse and save awaited, the change announced.
    virtual void OnTextChanging();
    virtual void NotifyContentChanged();

    void SetCssFillerLink(IContentFiller* pFiller) { m_pCssFiller = pFiller; }
    void SetEmbeddedCSSContent(CCodeContentImpl* pContent) { m_pEmbeddedCSS = pContent; }
    int GetFilledFlag() const { return m_nFilled; }
    void SetFilledFlag(int n) { m_nFilled = n; }
    int GetCaretSyncSuspended() const { return m_nCaretSyncSuspended; }
    void SetCaretSyncSuspended(int n) { m_nCaretSyncSuspended = n; }
    // Raised while the inspector writes a rule edit into the source.
    int GetInspectorEdit() const { return m_nInspectorEdit; }
    void SetInspectorEdit(int n) { m_nInspectorEdit = n; }
    CCodeContentImpl* GetContent() const { return m_pContent; }
    QM::SDK::IStandartView* GetView() const { return m_pView; }

    // The content's tree of the pane's language from the parser document's structures; an
    // empty tree without a parser document.
    void Rebuild(CCodeContentImpl* pContent, const std::wstring& sLanguage);

protected:
    // Whether the language's trees hold edits no pass has read yet while a pass of the
    // document's parser is still to tell of itself: the keeper only moved them along, and the
    // parse told now is an earlier text's (a whole parse made on the spot reads every edit).
    bool AwaitsLaterPass(const std::wstring& sLanguage);
    // Whether the parse heard now is put off, for OnParsed once the wait running now (the
    // program asking the page something) is over: a refill asks the page too, which cannot be
    // asked then, and the refill's notice would be lost. Otherwise a parse put off before is
    // taken now, by the caller.
    bool PutOffParseDuringWait();

    boost::signals2::scoped_connection m_buffer;
    boost::signals2::scoped_connection m_saved;
    CContentFillerManager* m_pManager;
    CCodeContentImpl* m_pEmbeddedCSS = nullptr;
    CCodeContentImpl* m_pContent;
    QM::SDK::IStandartView* m_pView;
    IContentFiller* m_pCssFiller = nullptr;
    int m_nFilled = 1;
    int m_nCaretSyncSuspended = 0;
    int m_nInspectorEdit = 0;

private:
    // A check, a few milliseconds on, that takes the parse heard during a wait once no wait
    // runs, and queues itself again while one does; one at a time.
    void CheckDeferredParseLater();

    // A parse heard during a wait is still to be taken; its check is queued.
    bool m_bParseDeferred = false;
    bool m_bCheckQueued = false;
    // Expires with the controller: a queued check finds it gone.
    std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);
};

// The HTML source pane's controller: its caret moves go to the code navigator.
class CHTMLCodeViewController : public CCodeContentViewController
{
public:
    CHTMLCodeViewController(QM::SDK::IStandartView* pView, CContentFillerManager* pManager,
                            CCodeContentImpl* pContent, CFrameStorage* pFrame,
                            CCodeContentNavigator* pNavigator);
    // Leaves the manager's handlers.
    ~CHTMLCodeViewController() override;

    // The content from the present parse, then a change announced; CNoSuchSynxDataException
    // without an HTML parser.
    void Attach() override;
    // The caret hook, once.
    void OnNavigatorStarted() override;
    // The page's embedded CSS from the same parse; while the inspector is not the frame's
    // current group the HTML content is rebuilt without a refill, which the frame keeps pending.
    // A parse heard while the program waits for the page (a highlight asking where an element
    // is) is taken once the wait is over: the refill asks the page, which cannot be asked then.
    void OnParsed(QM::SyntaxParser::ISynxDocument* pDocument) override;
    // Unless suspended, the caret's element to the other panes.
    virtual void OnCaretMoved();
    // After a refill the caret's element again ("EndFill").
    void OnContentFilled(IContent* pContent, std::shared_ptr<IContentNode> pRoot) override;

    void SetNavigator(CCodeContentNavigator* pNavigator) { m_pNavigator = pNavigator; }
    bool IsCaretHooked() const { return m_caret.connected(); }

private:
    CFrameStorage* m_pFrame;
    CCodeContentNavigator* m_pNavigator;
    boost::signals2::scoped_connection m_caret;
};

// A CSS document's pane.
class CStaticCSSCodeViewController : public CCodeContentViewController
{
public:
    CStaticCSSCodeViewController(QM::SDK::IStandartView* pView, CContentFillerManager* pManager,
                                 CCodeContentImpl* pContent)
        : CCodeContentViewController(pView, pManager, pContent, L"CSS")
    {
    }
    // The content from the present parse, then a change announced; CNoSuchSynxDataException
    // without a CSS parser.
    void Attach() override;
    void OnNavigatorStarted() override {}
    // A reparse asked for by Attach rebuilds first and has the manager refill from its first
    // filler's source. Heard while the program waits for the page (a pick asking where an
    // element is), it is taken once the wait is over, as the page's source pane takes its own.
    void OnParsed(QM::SyntaxParser::ISynxDocument* pDocument) override;

    bool IsReparsePending() const { return m_nReparsePending != 0; }
    // The reparse Attach asked for made and taken now, outside any wait: a file just opened has
    // its rules at once instead of with its first background pass, whose notice may come while
    // the pane is being edited, and then refills the sheet under that edit. Nothing while a wait
    // runs or once the reparse is taken.
    void TakeReparseNow();

private:
    int m_nReparsePending = 0;
};

// The CSS pane's controller.
class CDynCSSViewController : public CCodeContentViewController
{
public:
    CDynCSSViewController(QM::SDK::IStandartView* pView, CContentFillerManager* pManager,
                          CCodeContentImpl* pContent);

    void Attach() override { ConnectBufferChanges(); }
    void OnNavigatorStarted() override {}
    // A deletion's and an insertion's notices, each once: the text-change handlers hear the
    // change before the pane announces it.
    void ConnectBufferChanges() override;
    // The base's, then a content left highlighting (3) or undoing (4) is back at 0.
    void OnParsed(QM::SyntaxParser::ISynxDocument* pDocument) override;

    CHandlerStorage<ITextChangeHandler>* GetTextChangeHandlerStorage() { return &m_textChangeHandlers; }

private:
    void OnBeforeDelete(const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to);
    void OnBeforeInsert(const QM::Editor::CTextIterator& position, int nLength);

    boost::signals2::scoped_connection m_delete;
    boost::signals2::scoped_connection m_insert;
    CHandlerStorage<ITextChangeHandler> m_textChangeHandlers;
};

} // namespace QM::PagePeek
