#include "HelpLens/Components/HelpLensManager.h"

#include "HelpLens/Components/HelpLensCtrl.h"
#include "HelpLens/Components/HelpLensProviders.h"
#include "HelpLens/Components/SelectHelpPagesDlg.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICodeArea.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/buffer/DocRange.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/CharType.h"
#include "Win/Gui/AfterPaints.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Wnd.h"
#include "Win/Sync.h"
#include "Win/Thread.h"

#include <boost/bind/bind.hpp>

#include <algorithm>

namespace QM::DynHelp
{

namespace
{

constexpr int kWaiting = 0;
constexpr int kLoading = 1;
constexpr int kSearchable = 2;

// The characters that end a symbol; code 1 too. The dollar sign is among them, so a PHP
// variable gives its name.
bool IsWordChar(wchar_t ch)
{
    static constexpr std::wstring_view kDelimiters = L"+-*/~`!@#$%^&*()=|\\[]{}:;\"'<,>.? \t\n\r\x01";
    return kDelimiters.find(ch) == std::wstring_view::npos;
}

std::shared_ptr<QM::SyntaxParser::ISynxDocument> ActiveParserDocument(QM::SDK::IApplication* pApp)
{
    auto* pDocument = dynamic_cast<QM::SDK::IStandartDocument*>(pApp->GetDocManager()->GetActiveDocument());
    if (!pDocument)
        throw QM::Base::CCriticalError(L"There is no opened document", __LINE__, __FILE__);
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        pApp->GetComponent(L"IParserComponent"));
    if (!pParser || !pParser->GetSynxDocManager())
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    auto pSynx = pParser->GetSynxDocManager()->GetDocument(pDocument);
    if (!pSynx)
        throw QM::Base::CCriticalError(L"There is no opened document", __LINE__, __FILE__);
    return pSynx;
}

} // namespace

CHelpLensManager::CHelpLensManager(QM::SDK::IApplication* pApp)
    : m_pApp(pApp), m_pSelf(std::make_shared<CHelpLensManager*>(this))
{
    AddHandler(std::make_shared<CPhpHelpLens>(pApp));
    AddHandler(std::make_shared<CHtmlHelpLens>(pApp));
    AddHandler(std::make_shared<CMySQLHelpLens>(pApp));
    AddHandler(std::make_shared<CJSHelpLens>(pApp));
    AddHandler(std::make_shared<CNodeJSHelpLens>(pApp));
    AddHandler(std::make_shared<CJSCanvasHelpLens>(pApp));
    AddHandler(std::make_shared<CCSSHelpLens>(pApp));
    AddHandler(std::make_shared<CSCSSHelpLens>(pApp));
}

CHelpLensManager::~CHelpLensManager()
{
    // Posts of the loader that still come find nobody; the thread stops between two indexes.
    *m_pSelf = nullptr;
    if (m_pLoader)
    {
        m_pLoader->RequestStop();
        m_pLoader->Join(Win::INFINITE);
    }
    m_aViewLinks.clear();
    m_frameGone.disconnect();
    if (m_pTimers && m_bCounting)
        m_pTimers->RemoveTimer(this);
}

void CHelpLensManager::AddHandler(std::shared_ptr<IHelpLensHandler> pHandler)
{
    if (!pHandler)
        return;
    m_aProviders.push_back(std::move(pHandler));
    m_aStates.push_back(kWaiting);
    m_aListed.push_back(false);
    m_aAsked.push_back(false);
    // One added once the frame has loaded is read by a pass of its own.
    if (m_bStarted)
        LoadPending();
}

void CHelpLensManager::Start(QM::SDK::IApplication* pApp, IHelpIndexBar* pIndexBar, CHelpLensCtrl* pPane,
                             bool bIndexBarNow)
{
    if (m_bStarted)
        return;
    m_bStarted = true;
    if (pApp)
        m_pApp = pApp;
    m_pIndexBar = pIndexBar;
    m_pPane = pPane;
    if (QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
    {
        m_pTimers = pFrame->GetTimerController();
        // The controller goes with the frame: no countdown after that.
        m_frameGone = pFrame->sigMainFrameDestroyed.connect([this](QM::SDK::IMainFrame*) { m_pTimers = nullptr; });
    }
    // An index bar lists every topic: it wants the indexes now. Otherwise each waits for a
    // search in its language or for the bar's first showing (WantIndexes).
    if (m_pIndexBar && bIndexBarNow)
        m_bWanted = true;
    LoadPending();
}

void CHelpLensManager::WantIndexes()
{
    if (m_bWanted)
        return;
    m_bWanted = true;
    LoadPending();
}

void CHelpLensManager::LoadPending()
{
    if (!m_bStarted)
        return;
    // The built-in providers' entries join the preferences here, on the user-interface thread
    // that reads them, rather than from the loader's Init; at once, so that the help settings
    // list them before any index is read.
    for (std::size_t i = 0; i < m_aProviders.size(); ++i)
        if (!m_aListed[i])
        {
            m_aListed[i] = true;
            if (auto* pLens = dynamic_cast<CSimpleHelpLens*>(m_aProviders[i].get()))
                if (auto* pSettings = dynamic_cast<CHelpLensSettings*>(pLens->GetSettings()))
                    pSettings->AddPreferences(m_pApp);
        }
    if (m_pLoader)
        return;
    std::vector<std::pair<std::size_t, std::shared_ptr<IHelpLensHandler>>> aBatch;
    for (std::size_t i = 0; i < m_aProviders.size(); ++i)
        if (m_aStates[i] == kWaiting && (m_bWanted || m_aAsked[i]))
        {
            m_aStates[i] = kLoading;
            aBatch.emplace_back(i, m_aProviders[i]);
        }
    if (aBatch.empty())
        return;
    std::weak_ptr<CHelpLensManager*> pSelf = m_pSelf;
    QM::SDK::IApplication* pApp = m_pApp;
    std::function<void(IHelpLensHandler*)> fnBefore = m_fnBeforeLoad;
    m_pLoader = std::make_unique<Win::CThread>(
        [aBatch, pSelf, pApp, fnBefore](const Win::CStopFlag& stop) -> unsigned
        {
            // Each provider goes back to the user-interface thread as soon as it is read, ahead
            // of the repaints the one before it asked for: waiting behind them put a repaint of
            // the index bar between every two providers.
            auto Post = [pSelf](std::function<void(CHelpLensManager&)> fn)
            {
                Win::PostToUIThread(
                    [pSelf, fn]
                    {
                        if (auto p = pSelf.lock(); p && *p)
                            fn(**p);
                    });
            };
            for (const auto& [nIndex, pProvider] : aBatch)
            {
                if (stop.IsSet())
                    break;
                std::wstring sError;
                try
                {
                    if (fnBefore)
                        fnBefore(pProvider.get());
                    pProvider->Init(pApp);
                }
                catch (const QM::Base::CException& e)
                {
                    sError = e.GetMessage();
                    if (sError.empty())
                        sError = L" ";
                }
                catch (const std::exception& e)
                {
                    sError = Win::FromUtf8(e.what());
                }
                const std::size_t n = nIndex;
                Post([n, sError](CHelpLensManager& manager) { manager.OnProviderLoaded(n, sError); });
            }
            Post([](CHelpLensManager& manager) { manager.OnLoaderDone(); });
            return 0;
        },
        Win::EThreadPriority::Normal, "HelpLensLoader");
    m_pLoader->Resume();
}

void CHelpLensManager::OnProviderLoaded(std::size_t nIndex, const std::wstring& sError)
{
    if (nIndex >= m_aProviders.size())
        return;
    // Read or not, it is searched from now on: a provider whose index failed keeps what it read.
    m_aStates[nIndex] = kSearchable;
    if (!sError.empty())
    {
        // Once the main window has been painted.
        Win::PostToUIThreadAfterPaints([sError] { Win::MessageBox(nullptr, L"ERROR\n" + sError, {}, Win::MB_OK); });
    }
    else if (m_pIndexBar)
        m_pIndexBar->AddHelpSource(m_aProviders[nIndex]);
    // The searches that waited for an index are made again with what is read now; one that
    // still meets an unread provider waits on.
    if (m_bPaneWaits)
        ShowPaneTopics(false);
    if (m_bContextWaits)
    {
        try
        {
            DeliverContextHelp(false);
        }
        catch (...)
        {
            // The document has gone meanwhile: F1 does nothing, as it would have then.
            m_bContextWaits = false;
        }
    }
}

void CHelpLensManager::OnLoaderDone()
{
    if (m_pLoader)
    {
        m_pLoader->Join(Win::INFINITE);
        m_pLoader.reset();
    }
    // Providers added meanwhile get a pass of their own.
    LoadPending();
}

bool CHelpLensManager::IsAskedFor(const IHelpLensHandler* pProvider) const
{
    for (std::size_t i = 0; i < m_aProviders.size(); ++i)
        if (m_aProviders[i].get() == pProvider)
            return m_bWanted || m_aAsked[i];
    return false;
}

bool CHelpLensManager::IsSearchable(const IHelpLensHandler* pProvider) const
{
    for (std::size_t i = 0; i < m_aProviders.size(); ++i)
        if (m_aProviders[i].get() == pProvider)
            return m_aStates[i] == kSearchable;
    return false;
}

void CHelpLensManager::WatchView(QM::SDK::IView* pView)
{
    auto* pText = dynamic_cast<QM::SDK::IStandartView*>(pView);
    if (!pText)
        return;
    QM::Editor::IViewEdit* pEdit = nullptr;
    try
    {
        pEdit = pText->GetViewEdit();
    }
    catch (const std::exception&)
    {
        return;
    }
    if (!pEdit || !pEdit->GetTextProcessor() || !pEdit->GetTextProcessor()->GetSelection())
        return;
    std::erase_if(m_aViewLinks, [](const boost::signals2::scoped_connection& c) { return !c.connected(); });
    m_aViewLinks.emplace_back(
        pEdit->GetTextProcessor()->GetSelection()->sigSelectionChanged.connect([this] { OnCaretMoved(); }));
    m_aViewLinks.emplace_back(pView->sigViewDestroyed.connect([this](QM::SDK::IView*) { StopCountdown(); }));
}

void CHelpLensManager::OnCaretMoved()
{
    if (m_pTimers)
        m_bCounting = m_pTimers->AddTimer(this) != 0;
}

void CHelpLensManager::StopCountdown()
{
    if (m_pTimers && m_bCounting)
        m_pTimers->RemoveTimer(this);
    m_bCounting = false;
}

void CHelpLensManager::OnTimer()
{
    // Once per pause: the countdown ends before the search, which may show a dialog.
    StopCountdown();
    UpdateHelp();
}

void CHelpLensManager::UpdateHelp()
{
    ShowPaneTopics(true);
}

void CHelpLensManager::ShowPaneTopics(bool bCounted)
{
    try
    {
        bool bUnread = false;
        std::vector<SHelpPage> aPages = Search(bCounted, bUnread);
        m_bPaneWaits = bUnread;
        if (m_pPane)
            m_pPane->ShowTopics(aPages);
    }
    catch (...)
    {
        // No edit view, no parser document: the pane keeps what it showed.
        m_bPaneWaits = false;
    }
}

void CHelpLensManager::ShowContextHelp()
{
    // A later F1 answers for itself.
    m_bContextWaits = false;
    DeliverContextHelp(true);
}

void CHelpLensManager::DeliverContextHelp(bool bCounted)
{
    bool bUnread = false;
    std::vector<SHelpPage> aPages = Search(bCounted, bUnread);
    // Nothing is offered from a part of the answer: a page not yet read may be the one.
    m_bContextWaits = bUnread;
    if (bUnread)
        return;
    if (m_fnPages)
        m_fnPages(aPages);
    else
        ChooseHelpPage(aPages);
}

std::vector<SHelpPage> CHelpLensManager::FindPages()
{
    bool bUnread = false;
    return Search(true, bUnread);
}

std::vector<SHelpPage> CHelpLensManager::Search(bool bCounted, bool& bUnread)
{
    bUnread = false;
    QM::Editor::IViewEdit* pEdit = m_pApp->GetActiveViewEdit();
    if (!pEdit)
        throw QM::SDK::CNoSuchActiveViewEditException();
    const QM::Base::CTextPoint pt = pEdit->GetTextProcessor()->GetSelection()->GetSel().GetDocRange().begin.GetPos();
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pSynx = ActiveParserDocument(m_pApp);
    auto pCalls = std::dynamic_pointer_cast<QM::SyntaxParser::IFunctionHelpTTManager>(
        pSynx->GetComponent(L"IFunctionHelpTTManager"));
    const std::wstring sContext = pCalls ? pCalls->GetFunctionName(pt.x, pt.y) : std::wstring();
    const std::wstring sWord = Win::ToLowerCase(GetSymbolAtCaret());
    if (bCounted)
        ++m_nSearches;

    // The providers of the caret's language not yet read are asked for now; this answer is
    // made without them.
    bool bAsked = false;
    for (std::size_t i = 0; i < m_aProviders.size(); ++i)
    {
        if (m_aStates[i] == kSearchable)
            continue;
        bool bCurrent = false;
        try
        {
            bCurrent = m_aProviders[i]->IsCurrentLanguage();
        }
        catch (...)
        {
            // A provider failing is skipped, read or not.
        }
        if (!bCurrent)
            continue;
        bUnread = true;
        if (!m_aAsked[i])
        {
            m_aAsked[i] = true;
            bAsked = true;
        }
    }
    if (bAsked)
        LoadPending();

    std::vector<SHelpPage> aPages;
    auto Ask = [&](IHelpLensHandler& provider)
    {
        try
        {
            if (provider.IsCurrentLanguage())
                provider.FindTopics(sWord, aPages, sContext);
        }
        catch (...)
        {
            // A provider failing is skipped; the others still answer.
        }
    };
    if (!sContext.empty())
    {
        auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
            m_pApp->GetComponent(L"IParserComponent"));
        QM::SyntaxParser::ICodeStructure* pModel = pParser ? pParser->GetCodeStructure() : nullptr;
        for (std::size_t i = 0; pModel && i < m_aProviders.size(); ++i)
        {
            if (m_aStates[i] != kSearchable)
                continue;
            const std::wstring sTitle = m_aProviders[i]->GetTitle();
            if (sTitle.size() > 3 && pModel->HasPreparsed(sTitle.substr(3)))
                Ask(*m_aProviders[i]);
        }
    }
    if (aPages.empty())
        for (std::size_t i = 0; i < m_aProviders.size(); ++i)
            if (m_aStates[i] == kSearchable)
                Ask(*m_aProviders[i]);
    return aPages;
}

std::wstring CHelpLensManager::GetSymbolAtCaret()
{
    try
    {
        QM::Editor::IViewEdit* pEdit = m_pApp->GetActiveViewEdit();
        if (!pEdit || !dynamic_cast<QM::SDK::IStandartDocument*>(m_pApp->GetDocManager()->GetActiveDocument()))
            return {};
        QM::Editor::IDocBuffer* pBuffer = pEdit->GetDocBuffer();
        QM::Editor::SViewRange sel = pEdit->GetTextProcessor()->GetSelection()->GetSel();
        const QM::Editor::SDocRange range = sel.GetDocRange();
        if (range.begin != range.end)
            return pBuffer->GetText(range.begin, range.end, L"\n");
        sel.Normalize();
        // In virtual space there is no symbol.
        if (sel.begin.GetPos().x > sel.begin.GetCurLineLength() || sel.end.GetPos().x > sel.end.GetCurLineLength())
            return {};
        const QM::Base::CTextPoint pt = range.begin.GetPos();
        std::wstring sExtra;
        if (auto* pKeeper = ActiveParserDocument(m_pApp)->GetStructuresKeeper())
            if (std::unique_ptr<QM::SyntaxParser::ICodeArea> pArea = pKeeper->GetCodeAreaAt(pt.x, pt.y))
                sExtra = pArea->GetWordChars();
        auto IsPart = [&](wchar_t ch) { return IsWordChar(ch) || sExtra.find(ch) != std::wstring::npos; };

        // A line break ends a symbol, so the caret's line holds all of it.
        QM::Editor::CTextIterator lineStart = pBuffer->Begin();
        lineStart.SetPos(0, pt.y);
        QM::Editor::CTextIterator lineEnd = lineStart;
        lineEnd.SetPos(lineStart.GetCurLineLength(), pt.y);
        const std::wstring sLine = pBuffer->GetText(lineStart, lineEnd, L"\n");
        std::size_t nStart = std::min<std::size_t>(static_cast<std::size_t>(pt.x), sLine.size());
        std::size_t nEnd = nStart;
        while (nStart > 0 && IsPart(sLine[nStart - 1]))
            --nStart;
        while (nEnd < sLine.size() && IsPart(sLine[nEnd]))
            ++nEnd;
        // Extra characters at the ends belong to no symbol ('-top' gives 'top').
        while (nStart < nEnd && !IsWordChar(sLine[nStart]))
            ++nStart;
        while (nEnd > nStart && !IsWordChar(sLine[nEnd - 1]))
            --nEnd;
        return sLine.substr(nStart, nEnd - nStart);
    }
    catch (...)
    {
        return {};
    }
}

} // namespace QM::DynHelp
