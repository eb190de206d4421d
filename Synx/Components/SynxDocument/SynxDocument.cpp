#include "Synx/Components/SynxDocument/SynxDocument.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Lib/SynxBase/ParsePause.h"
#include "Lib/SynxBase/Reader.h"
#include "Logger/Logger.h"
#include "Synx/Components/Semantic/BracketSemanticParser.h"
#include "Synx/Components/Semantic/PartNames.h"
#include "Synx/Components/Semantic/SemanticParserBase.h"
#include "Synx/Components/SynxDocument/Colorizer.h"
#include "Win/Gui/CatchUp.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace QM::SyntaxParser
{

QM::Base::ITimerController* TimersOf(QM::SDK::IApplication* pApp)
{
    try
    {
        QM::SDK::IMainFrame* pFrame = pApp ? pApp->GetMainFrame() : nullptr;
        return pFrame ? pFrame->GetTimerController() : nullptr;
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

namespace
{

// How long a full parse runs between two repaints of the windows: well under what the eye takes
// for a frozen window.
constexpr int kParsePauseEveryMs = 40;
// How long the re-parse after an undo or redo waits for a next step (a held key's): the folds and
// bracket pairs follow the parse, and the typing pause's delay would leave them stale meanwhile.
constexpr int kUndoRedoParseDelayMs = 100;

// A whole text put in at once (a replace all over a document, a paste over everything) that is
// longer than this is lexed on the timer's next tick, in parts with repaints between them, as
// a newly opened file is: lexed at once it would hold up the edit itself for as long as the
// lexer takes over the whole text (a second for 10 MB). Shorter texts are lexed at once.
constexpr int kDeferredParseLength = 256 * 1024;

// Whether [from, to) is the buffer's whole text and longer than kDeferredParseLength.
bool IsLargeWholeText(QM::Editor::IDocBuffer* pBuffer, const QM::Editor::CTextIterator& from,
                      const QM::Editor::CTextIterator& to)
{
    return from.GetPos() == QM::Base::CTextPoint() && to == pBuffer->End() &&
           to.Distance(from) > kDeferredParseLength;
}

QM::Editor::IController* ControllerOf(QM::SDK::IDocument* pHost)
{
    auto* pStandart = dynamic_cast<QM::SDK::IStandartDocument*>(pHost);
    return pStandart ? pStandart->GetController() : nullptr;
}


} // namespace

CSynxDocument::CSynxDocument(QM::SDK::IApplication* pApp)
    : m_pApp(pApp), m_pReader(std::make_shared<CSimpleReader>())
{
    m_formater.SetApplication(pApp);
}

CSynxDocument::CSynxDocument(const std::wstring& sFileName, QM::SDK::IApplication* pApp) : CSynxDocument(pApp)
{
    m_sFileName = sFileName;
}

CSynxDocument::~CSynxDocument()
{
    StopTimer();
    for (auto& connection : m_aConnections)
        connection.disconnect();
    // The parser's background pass may still hold other components: stop it before any goes.
    try
    {
        if (std::shared_ptr<IParser> pParser = FindParser())
            pParser->StopBackground();
    }
    catch (...)
    {
    }
    ReleaseAll(false);
}

void CSynxDocument::ReleaseAll(bool bLastFirst) noexcept
{
    // A component leaves the list before it goes: one that looks others up while it goes finds
    // the rest, itself not.
    while (!m_aParts.empty())
    {
        const auto it = bLastFirst ? m_aParts.end() - 1 : m_aParts.begin();
        ComponentPtr pGoing = std::move(it->pComponent);
        m_aParts.erase(it);
        pGoing.reset();
    }
}

void CSynxDocument::AddComponent(ComponentPtr pComponent)
{
    // Room for a language document's components at once (a PHP file's has eleven).
    if (m_aParts.capacity() == 0)
        m_aParts.reserve(kComponentsRoom);
    std::wstring sName = pComponent ? pComponent->GetComponentName() : std::wstring();
    m_aParts.push_back({std::move(sName), std::move(pComponent)});
}

template <class F> void CSynxDocument::ForEachNamed(const std::wstring& sName, F&& fn)
{
    for (auto it = m_aParts.begin(); it != m_aParts.end(); ++it)
        if (it->pComponent && it->sName == sName && fn(it))
            return;
}

void CSynxDocument::RemoveComponent(const std::wstring& sName)
{
    ComponentPtr pGoing;
    ForEachNamed(sName,
                 [&](auto it)
                 {
                     pGoing = std::move(it->pComponent);
                     m_aParts.erase(it);
                     return true;
                 });
    // It goes once out of the list.
    pGoing.reset();
}

CSynxDocument::ComponentPtr CSynxDocument::GetComponent(const std::wstring& sName)
{
    ComponentPtr pFound;
    ForEachNamed(sName,
                 [&](auto it)
                 {
                     pFound = it->pComponent;
                     return true;
                 });
    if (!pFound)
        throw QM::Base::CCriticalError(L"Can't find component " + sName, __LINE__, __FILE__);
    return pFound;
}

std::vector<CSynxDocument::ComponentPtr> CSynxDocument::GetComponents(const std::wstring& sName)
{
    std::vector<ComponentPtr> found;
    ForEachNamed(sName,
                 [&](auto it)
                 {
                     found.push_back(it->pComponent);
                     return false;
                 });
    return found;
}

std::vector<CSynxDocument::ComponentPtr> CSynxDocument::GetAllComponents() const
{
    std::vector<ComponentPtr> aAll;
    aAll.reserve(m_aParts.size());
    for (const SPart& part : m_aParts)
        aAll.push_back(part.pComponent);
    return aAll;
}

void CSynxDocument::StopTimer() noexcept
{
    // The timers belong to the user-interface thread: a document that never waited for one (a
    // check document made and dropped on a worker) leaves them alone.
    if (!m_bTimerAdded)
        return;
    m_bTimerAdded = false;
    try
    {
        if (QM::Base::ITimerController* pTimers = TimersOf(m_pApp))
            pTimers->RemoveTimer(this);
    }
    catch (...)
    {
    }
}

void CSynxDocument::StartTimer()
{
    if (QM::Base::ITimerController* pTimers = TimersOf(m_pApp))
    {
        pTimers->AddTimer(this);
        m_bTimerAdded = true;
    }
}

QM::Editor::IDocBuffer* CSynxDocument::HostBuffer()
{
    QM::Editor::IController* pController = ControllerOf(m_pHost);
    return pController ? pController->GetDocBuffer() : nullptr;
}

void CSynxDocument::RedrawChangedAreas() noexcept
{
    int nFirst = 0;
    int nEnd = 0;
    if (!m_keeper.TakeAreaChangedLines(&nFirst, &nEnd))
        return;
    QM::Editor::IDocBuffer* pBuffer = HostBuffer();
    if (!pBuffer)
        return;
    // An edit since the pass may have taken lines away.
    nEnd = std::min(nEnd, pBuffer->GetLinesCount());
    if (nFirst >= nEnd)
        return;
    auto* pHost = dynamic_cast<QM::SDK::IStandartDocument*>(m_pHost);
    // A few lines are laid out and painted again as recoloured ones are. Many (a large file's
    // first pass, a tag that moves the rest of the file in or out of the code) change nothing of
    // the layout: laying them all out again held the window for a second in a file of a million
    // lines, where a paint of the view shows the new background.
    constexpr int kMostLinesRedrawn = 200;
    if (nEnd - nFirst <= kMostLinesRedrawn)
    {
        RedrawColouredLines(pHost, nFirst, nEnd);
        return;
    }
    try
    {
        if (QM::SDK::IStandartView* pView = pHost ? pHost->GetActiveView() : nullptr)
            if (QM::Editor::IViewEdit* pEdit = pView->GetViewEdit())
                if (QM::Editor::IWnd* pWnd = pEdit->GetWnd(); QM::Base::IsAlive(pWnd))
                    pWnd->Invalidate();
    }
    catch (const QM::Base::CException&)
    {
        // No view shows the document yet: the first paint of one shows the areas as they are.
    }
}

std::shared_ptr<IParser> CSynxDocument::FindParser()
{
    return std::dynamic_pointer_cast<IParser>(GetComponent(ParserPartName()));
}

template <class F> void CSynxDocument::Guarded(const char* sWhere, F&& fn) noexcept
{
    try
    {
        QM::Log::CFuncStackWriter scope(sWhere);
        fn();
    }
    catch (const QM::Base::CException& e)
    {
        QM::Log::CMessageWriter(e.GetFile(), e.GetLine(), e.GetMessage());
    }
    catch (const std::exception& e)
    {
        QM::Log::CExceptionWriter(__FILE__, __LINE__, std::string(sWhere) + ": " + e.what());
    }
    catch (...)
    {
        QM::Log::CExceptionWriter(__FILE__, __LINE__, std::string(sWhere) + ": unknown exception");
    }
}

void CSynxDocument::Attach(QM::SDK::IDocument* pHost)
{
    if (m_pHost)
        throw QM::Base::CCriticalError(L"SynxDocument already connected", __LINE__, __FILE__);
    m_pHost = pHost;
    m_sFileName = pHost->GetPathName();

    m_aConnections.push_back(
        pHost->sigDestroying.connect([this](QM::SDK::IDocument* p) { OnHostClosing(p); }));
    m_aConnections.push_back(pHost->sigSaved.connect([this](QM::SDK::IDocument* p) { sigHostSaved(p); }));
    m_aConnections.push_back(pHost->sigPathChanged.connect(
        [this](QM::SDK::IDocument* p, const std::wstring& sPath) { OnHostPathChanged(p, sPath); }));
    m_aConnections.push_back(
        pHost->sigDocViewCreated.connect([this](QM::SDK::IView* pView) { sigHostViewAttached(pView); }));

    // A pass that moved a code area's bounds (a "?>" typed, a string opened before one) changes
    // the background of lines whose colours it may leave as they were.
    m_aConnections.push_back(sigParsed.connect([this](ISynxDocument*) { RedrawChangedAreas(); }));

    QM::Editor::IController* pController = ControllerOf(pHost);
    if (!pController)
        return;
    QM::Editor::IDocBuffer* pBuffer = pController->GetDocBuffer();
    QM::Editor::IUndoRedo* pUndo = pController->GetUndoRedo();
    if (pUndo)
        m_aConnections.push_back(pUndo->sigBeforeUndoRedo.connect([this] { OnBeforeUndoRedo(); }));
    if (pBuffer)
    {
        // The deleted text must be read now: after the deletion it is gone. A deletion of a
        // large whole text leaves an empty one, which is parsed whole instead: nothing of the
        // old text is needed for that.
        m_aConnections.push_back(pBuffer->sigBeforeTextDelete.connect(
            [this, pBuffer](const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to)
            {
                m_bDeletingAll = IsLargeWholeText(pBuffer, from, to);
                OnBeforeDelete(from.GetPos(), to.GetPos(),
                               m_bDeletingAll ? std::wstring() : pBuffer->GetText(from, to, L"\n"));
            }));
        m_aConnections.push_back(pBuffer->sigAfterTextDelete.connect(
            [this](const QM::Editor::CTextIterator&, int)
            { m_ePending = m_bDeletingAll ? EPending::DeleteAll : EPending::Delete; }));
        m_aConnections.push_back(pBuffer->sigAfterTextInsert.connect(
            [this, pBuffer](const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to)
            {
                m_insertStart = from.GetPos();
                m_insertEnd = to.GetPos();
                if (TimersOf(m_pApp) && IsLargeWholeText(pBuffer, from, to))
                {
                    m_sInsertText.clear();
                    m_ePending = EPending::InsertAll;
                    return;
                }
                m_sInsertText = pBuffer->GetText(from, to, L"\n");
                m_ePending = EPending::Insert;
            }));
        // The parser hears of an edit once every listener of the edit itself has: the colours it
        // writes make the views rebuild lines, which they can do only after they took the edit in.
        m_aConnections.push_back(pBuffer->sigAfterTextChange.connect(
            [this](QM::Editor::IDocBuffer::IChangeContext*)
            {
                const EPending ePending = std::exchange(m_ePending, EPending::None);
                if (ePending == EPending::Delete)
                    OnAfterDelete();
                else if (ePending == EPending::DeleteAll)
                    OnAfterDeleteAll();
                else if (ePending == EPending::Insert)
                    OnAfterInsert(m_insertStart, m_insertEnd, m_sInsertText);
                else if (ePending == EPending::InsertAll)
                    OnAfterInsertAll();
            }));
    }
    if (pUndo)
        m_aConnections.push_back(pUndo->sigAfterUndoRedo.connect([this] { OnAfterUndoRedo(); }));
    if (pBuffer)
        m_aConnections.push_back(pBuffer->sigTextReset.connect([this] { OnAfterTextReset(); }));
}

void CSynxDocument::Detach()
{
    for (auto& connection : m_aConnections)
        connection.disconnect();
    m_pHost = nullptr;
    m_sFileName.clear();
    RemoveComponent(L"IReader");
    RemoveComponent(L"CColorizer");
}

void CSynxDocument::Close()
{
    StopTimer();
    // The background pass reads the components that are released below.
    try
    {
        if (std::shared_ptr<IParser> pParser = FindParser())
            pParser->StopBackground();
    }
    catch (const QM::Base::CException&)
    {
    }
    sigHostClosing(m_pHost);
    Detach();
    ReleaseAll(true);
}

void CSynxDocument::InitComponents()
{
    // Every document answers for some language, if only for "empty".
    bool bSemantic = false;
    ForEachNamed(SemanticPartName(), [&](auto) { return bSemantic = true; });
    if (!bSemantic)
        AddComponent(std::make_shared<CEmptySemanticParser>());
    // Take a copy: a component may add others while it initialises.
    const std::vector<ComponentPtr> aComponents = GetAllComponents();
    for (const auto& pComponent : aComponents)
        pComponent->InitComponent(this);
    if (m_pHost)
        m_keeper.ConnectToDocument(HostBuffer());
}

void CSynxDocument::AddBracketParser(const std::vector<ISynRegion*>& aOpenKinds,
                                     const std::vector<ISynRegion*>& aCloseKinds, const std::wstring& sLanguage,
                                     const std::wstring& sName)
{
    AddComponent(std::make_shared<CommonSemanticBracketParser>(aOpenKinds, aCloseKinds, sLanguage, sName));
}

std::vector<std::shared_ptr<ISemanticParserBase>> CSynxDocument::GetSemanticParsers()
{
    // Straight from the list (every plug-in's document hook asks, for each file of a run).
    std::vector<std::shared_ptr<ISemanticParserBase>> aParsers;
    ForEachNamed(SemanticPartName(),
                 [&](auto it)
                 {
                     if (auto pParser = std::dynamic_pointer_cast<ISemanticParserBase>(it->pComponent))
                         aParsers.push_back(std::move(pParser));
                     return false;
                 });
    return aParsers;
}

std::shared_ptr<ISemanticParserBase> CSynxDocument::GetSemanticParser(const std::wstring& sLanguage)
{
    for (auto& pParser : GetSemanticParsers())
        if (pParser->GetLanguage() == sLanguage)
            return pParser;
    throw QM::Base::CCriticalError(L"Can't find Synx", __LINE__, __FILE__);
}

std::shared_ptr<ISemanticParserBase> CSynxDocument::GetSemanticParserAt(const QM::Base::CTextPoint& pt)
{
    return GetSemanticParser(m_keeper.GetLanguageAt(pt.x, pt.y));
}

void CSynxDocument::Parse(bool bFull)
{
    QM::Log::CFuncStackWriter scope("QM::SyntaxParser::CSynxDocument::Parse");
    struct SClearFlag
    {
        bool& bFlag;
        ~SClearFlag() { bFlag = false; }
    } clear{m_bFullParse};
    std::shared_ptr<IParser> pParser = FindParser();
    if (!pParser)
        return;
    // Now, as asked. A background pass under way reads an older text, and the cache would fold
    // this parse into a run after it: the listeners told below would read the trees from before
    // the last edits (none at all while a newly opened file's first pass runs). That pass is
    // stopped, storing nothing, and this one reads the text as it is.
    pParser->StopBackground();
    pParser->SetBackgroundDelivery(false);
    struct SRestore
    {
        IParser& parser;
        ~SRestore() { parser.SetBackgroundDelivery(true); }
    } restore{*pParser};
    pParser->Parse(bFull);
    if (const std::shared_ptr<IParsedPart> pPart = m_pParsedPart.lock())
        pPart->OnDocumentParsed();
    sigParsed(this);
}

bool CSynxDocument::HoldParsedPart(std::weak_ptr<IParsedPart> pPart)
{
    if (!sigParsed.empty() || !m_pParsedPart.expired() || pPart.expired())
        return false;
    m_pParsedPart = std::move(pPart);
    return true;
}

void CSynxDocument::OnTimer()
{
    m_nPeriod = m_nParseDelay;
    // Every start of the timer yields exactly one tick.
    StopTimer();
    Guarded("QM::SyntaxParser::CSynxDocument::OnTimer",
            [this]
            {
                std::shared_ptr<IParser> pParser = FindParser();
                if (pParser && m_bFullParse)
                {
                    // A full parse of a long text (the first one after opening a large file)
                    // takes seconds: the windows repaint between its parts and show the colours
                    // as they come. The user's input waits, since an edit would change the text
                    // under the lexer.
                    std::vector<std::shared_ptr<CColorizer>> aColorizers;
                    for (const auto& pComponent : GetComponents(L"CColorizer"))
                        if (auto pColorizer = std::dynamic_pointer_cast<CColorizer>(pComponent))
                            aColorizers.push_back(std::move(pColorizer));
                    const CParsePause pause(
                        [&]
                        {
                            for (const auto& pColorizer : aColorizers)
                                pColorizer->ShowProgress();
                            Win::LetWindowsCatchUp();
                        },
                        kParsePauseEveryMs);
                    pParser->Parse(true);
                }
                else if (pParser)
                    pParser->Parse(false);
                m_bFullParse = false;
            });
}

void CSynxDocument::OnHostClosing(QM::SDK::IDocument* pHost)
{
    StopTimer();
    sigHostClosing(pHost);
    Detach();
    sigClosing(this);
}

void CSynxDocument::OnHostPathChanged(QM::SDK::IDocument* pHost, const std::wstring& sOldPath)
{
    // The host tells the path it had: the document takes the one it has now.
    m_sFileName = pHost->GetPathName();
    sigHostPathChanged(pHost, sOldPath);
}

void CSynxDocument::OnBeforeDelete(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to,
                                   std::wstring sText)
{
    m_deleteStart = from;
    m_deleteEnd = to;
    m_sDeleteText = std::move(sText);
}

void CSynxDocument::OnAfterDelete()
{
    Guarded("QM::SyntaxParser::CSynxDocument::OnAfterDelete",
            [this]
            {
                if (std::shared_ptr<IParser> pParser = FindParser())
                    pParser->ParseRange(m_sDeleteText, m_deleteStart, m_deleteEnd, false);
            });
}

void CSynxDocument::OnAfterInsert(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to,
                                  const std::wstring& sText)
{
    Guarded("QM::SyntaxParser::CSynxDocument::OnAfterInsert",
            [&]
            {
                if (std::shared_ptr<IParser> pParser = FindParser())
                    pParser->ParseRange(sText, from, to, true);
            });
}

void CSynxDocument::OnAfterDeleteAll()
{
    Guarded("QM::SyntaxParser::CSynxDocument::OnAfterDeleteAll",
            [this]
            {
                // The text is empty now: a full parse of it costs nothing and leaves the stored
                // regions as a range parse of the deletion would.
                if (std::shared_ptr<IParser> pParser = FindParser())
                    pParser->Parse(true);
            });
}

void CSynxDocument::OnAfterInsertAll()
{
    // The text was empty before (a whole text is only inserted into an empty buffer): the stored
    // regions are those of the empty text, as they are before a new file's first parse, and the
    // timer's full parse makes them anew. An edit before that re-parses from the start.
    m_bFullParse = true;
    m_nPeriod = 1;
    StopTimer();
    StartTimer();
}

void CSynxDocument::OnBeforeUndoRedo()
{
    Guarded("QM::SyntaxParser::CSynxDocument::OnBeforeUndoRedo",
            [this]
            {
                if (std::shared_ptr<IParser> pParser = FindParser())
                {
                    pParser->BeginChange();
                    m_bInUndoRedo = true;
                }
            });
}

void CSynxDocument::OnAfterUndoRedo()
{
    Guarded("QM::SyntaxParser::CSynxDocument::OnAfterUndoRedo",
            [this]
            {
                if (m_bInUndoRedo)
                {
                    m_bInUndoRedo = false;
                    if (std::shared_ptr<IParser> pParser = FindParser())
                        pParser->EndChange();
                }
            });
    // Each step starts the wait afresh, so a run of steps is parsed once, after its last.
    m_nPeriod = std::min(m_nParseDelay, kUndoRedoParseDelayMs);
    StopTimer();
    StartTimer();
}

void CSynxDocument::OnAfterTextReset()
{
    m_nPeriod = m_nParseDelay;
    StopTimer();
    Guarded("QM::SyntaxParser::CSynxDocument::OnAfterTextReset", [this] { Parse(true); });
}

} // namespace QM::SyntaxParser
