#include "Inspecta/Components/CADocParser.h"

#include "Inspecta/Components/CADocManager.h"
#include "Inspecta/Components/CAErrorsManager.h"
#include "Inspecta/Components/CASyntaxCheckers.h"
#include "Inspecta/PhpChecker/PhpSyntaxParser.h"
#include "Interface/Editor/IController.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/SynxBase/Reader.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/Reaper.h"
#include "Win/Gui/Wnd.h"
#include "Win/Thread.h"

#include <boost/bind/bind.hpp>

#include <exception>

namespace QM::Inspecta
{

CCADocParser::CCADocParser(CCADocManager& manager, const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument)
    : m_manager(manager), m_pCounts(manager.GetCounts()), m_pApp(manager.GetApplication()), m_pHost(pDocument ? pDocument->GetDocument() : nullptr),
      m_pDocument(pDocument)
{
    if (!pDocument)
        return;
    m_sFilePath = pDocument->GetFileName();
    // The text comes with each check: a copy kept between checks would only double the memory of
    // every open document.
    m_pReader = std::make_shared<QM::SyntaxParser::CSimpleReader>();
    bool bLean = false;
    if (QM::SyntaxParser::ISynxDocumentManager* pDocuments = manager.GetDocuments())
    {
        try
        {
            // The lexer and the markup and style sheet trees are all the checkers read; a kind of
            // file that cannot be parsed so lean gets the whole document.
            m_pPrivate = pDocuments->CreateReaderCheckDocument(m_pReader, m_sFilePath, pDocument->GetFactoryName());
            bLean = m_pPrivate != nullptr;
            if (!m_pPrivate)
                m_pPrivate = pDocuments->CreateReaderDocumentWith(m_pReader, m_sFilePath, pDocument->GetFactoryName());
        }
        catch (const std::exception& e)
        {
            QM::Log::CExceptionWriter(__FILE__, __LINE__,
                                      "No document to check " + Win::ToUtf8(m_sFilePath) + ": " + e.what());
        }
    }
    QM::Editor::IDocBuffer* pBuffer = HostBuffer();
    if (!m_pPrivate || !pBuffer)
    {
        // Without a private document the driver never checks.
        m_pPrivate.reset();
        return;
    }
    // The PHP statement checker joins "PHPSynxDocFactory" documents, before the other two: its
    // batch comes first.
    if (pDocument->GetFactoryName() == L"PHPSynxDocFactory" && manager.GetDefRegions())
        try
        {
            auto pPhp = std::make_unique<CPhpSyntaxParser>(manager.GetDefRegions(), manager.GetErrorsManager());
            // A long document's statements are checked while the lexer reads on: in the lean
            // document on the thread its markup and style parsers hear the regions on, in a whole
            // one on a thread of their own.
            pPhp->Init(m_pPrivate.get(), bLean);
            pPhp->SetConcurrent(!bLean);
            m_pPhpChecker = std::move(pPhp);
        }
        catch (const std::exception& e)
        {
            QM::Log::CExceptionWriter(__FILE__, __LINE__,
                                      "No PHP check for " + Win::ToUtf8(m_sFilePath) + ": " + e.what());
        }
    m_pHtmlChecker = std::make_unique<CHtmlSyntaxChecker>(this, m_pPrivate.get(), manager.GetErrorsManager(),
                                                          manager.GetKeeper());
    m_pCssChecker = std::make_unique<CCssSyntaxChecker>(this, m_pPrivate.get(), manager.GetErrorsManager(),
                                                        manager.GetDefRegions());
    m_pHtmlChecker->SetTreesInParsers(bLean);
    m_pCssChecker->SetTreesInParsers(bLean);
    try
    {
        m_pPrivateParser =
            std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(m_pPrivate->GetComponent(L"IParser"));
    }
    catch (const QM::Base::CException&)
    {
    }
    // The end of the program stops a running parse between two tokens or two of its regions.
    if (m_pPrivateParser)
        m_pPrivateParser->SetStopFlag(&m_bStopAsked);
    // The HTML parser in its mode with attributes, which the HTML checker reads. A CSS document
    // has no HTML parser.
    try
    {
        m_pPrivate->GetSemanticParser(L"HTML")->SetXmlMode(true);
    }
    catch (const QM::Base::CException&)
    {
    }
    pBuffer->sigAfterTextChange.connect(boost::bind(&CCADocParser::OnTextChanged, this, boost::placeholders::_1));
    // A text read again from its file replaces the whole text without a change of its own.
    pBuffer->sigTextReset.connect(boost::bind(&CCADocParser::OnTextChanged, this, nullptr));
    if (QM::Base::ITimerController* pTimers = Timers())
        pTimers->AddTimer(this);
}

CCADocParser::~CCADocParser()
{
    if (!Win::IsUIThread())
    {
        ++m_pCounts->nDestroyedOffUIThread;
        QM::Log::CMessageWriter(__FILE__, __LINE__, "A document check's driver ended off the user-interface thread");
    }
    if (m_pThread)
    {
        // Only a driver whose check has ended is let go of; this is the join of an ended thread.
        m_pThread->Join(Win::INFINITE);
        m_pThread.reset();
    }
    if (m_pPrivate)
    {
        if (QM::Base::ITimerController* pTimers = Timers())
            pTimers->RemoveTimer(this);
        m_pPhpChecker.reset();
        m_pHtmlChecker.reset();
        m_pCssChecker.reset();
        // The findings of a file of the open project stay listed: the project's check and its
        // report answer for them.
        bool bInProject = false;
        try
        {
            QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(m_pApp);
            bInProject = pProject && pProject->IsOpened() && pProject->IsInProjectFolder(m_sFilePath);
        }
        catch (const std::exception&)
        {
        }
        if (!bInProject)
            if (CCAErrorsManager* pErrors = m_manager.GetErrorsManager())
                pErrors->PostRemoveFileErrors(m_sFilePath);
        if (m_pPrivateParser)
            m_pPrivateParser->SetStopFlag(nullptr);
        m_pPrivateParser.reset();
        try
        {
            m_pPrivate->Close();
        }
        catch (const std::exception&)
        {
        }
    }
    m_pPrivate.reset();
    m_pReader.reset();
}

QM::Base::ITimerController* CCADocParser::Timers() const
{
    try
    {
        QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
        return pFrame ? pFrame->GetTimerController() : nullptr;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

QM::Editor::IDocBuffer* CCADocParser::HostBuffer() const
{
    auto* pHost = dynamic_cast<QM::SDK::IStandartDocument*>(m_pHost);
    QM::Editor::IController* pController = pHost ? pHost->GetController() : nullptr;
    return pController ? pController->GetDocBuffer() : nullptr;
}

void CCADocParser::OnTextChanged(QM::Editor::IDocBuffer::IChangeContext*)
{
    if (m_bClosed.load() || !m_pPrivate)
        return;
    // Added again, a handler's countdown starts over: the check follows the last change.
    if (QM::Base::ITimerController* pTimers = Timers())
        pTimers->AddTimer(this);
}

void CCADocParser::OnTimer()
{
    QM::Base::ITimerController* pTimers = Timers();
    if (!m_pPrivate || m_bClosed.load() || m_manager.IsShutDown())
    {
        if (pTimers)
            pTimers->RemoveTimer(this);
        return;
    }
    // The running check reads its own copy; the next one reads the text as it is then. Many
    // documents whose countdowns end together (a session of many files reopened) take their turns
    // a few at a time instead of starting a thread each at once.
    if (IsBusy() || m_pCounts->nRunning.load() >= kMaxRunning)
    {
        if (pTimers)
            pTimers->AddTimer(this);
        return;
    }
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = m_pDocument.lock();
    QM::Editor::IDocBuffer* pBuffer = HostBuffer();
    if (!pDocument || !pBuffer)
    {
        if (pTimers)
            pTimers->RemoveTimer(this);
        return;
    }
    const std::wstring sPath = pDocument->GetFileName();
    // The bar deletes the file's rows and remembers the row that was selected among them.
    if (CCAErrorsManager* pErrors = m_manager.GetErrorsManager())
        pErrors->RemoveFileErrors(sPath);
    if (pTimers)
        pTimers->RemoveTimer(this);
    // The thread of the check before has ended its work: this waits at most for its return.
    if (m_pThread)
        m_pThread->Join(Win::INFINITE);
    m_pThread.reset();
    // The window's thread only notes the lines, so that a large file does not hold it: the
    // check's thread copies the text as it stands now, whatever is typed meanwhile, and splits it
    // into lines there.
    std::shared_ptr<QM::Editor::ITextSnapshot> pText = pBuffer->TakeSnapshot(L"\n");
    m_sFilePath = sPath;
    if (m_pPhpChecker)
        m_pPhpChecker->SetFileName(sPath);
    const std::shared_ptr<const SCACheckNames> pNames = m_manager.GetCheckNames();
    m_pHtmlChecker->SetNames(pNames);
    m_pCssChecker->SetNames(pNames);
    m_pKeepAlive = m_wSelf.lock();
    m_bBusy.store(true, std::memory_order_release);
    ++m_pCounts->nRunning;
    try
    {
        m_pThread = std::make_unique<Win::CThread>(
            [this, pCounts = m_pCounts, pText = std::move(pText)](const Win::CStopFlag&) mutable
            {
                RunCheck(std::move(pText));
                --pCounts->nRunning;
                return 0u;
            },
            Win::EThreadPriority::Normal, "CCADocParser");
        m_pThread->Resume();
    }
    catch (const std::exception& e)
    {
        // No thread to be had: this check is lost, the next change brings another.
        QM::Log::CExceptionWriter(__FILE__, __LINE__, std::string("No thread for a document check: ") + e.what());
        m_pThread.reset();
        --m_pCounts->nRunning;
        m_bBusy.store(false, std::memory_order_release);
        m_pKeepAlive.reset();
    }
}

void CCADocParser::RunCheck(std::shared_ptr<QM::Editor::ITextSnapshot> pText)
{
    try
    {
        if (m_fnBeforeRead)
            m_fnBeforeRead();
        m_pReader->SetText(pText->Read());
        // Copied: let the noted lines go, so that the buffer keeps no old text for this check.
        pText.reset();
        // The checkers post their findings at the parse's end, while the document fires its
        // parsed signal.
        m_pPrivate->Parse(true);
    }
    catch (const QM::SyntaxParser::CParseStopped&)
    {
    }
    catch (const std::exception& e)
    {
        QM::Log::CExceptionWriter(__FILE__, __LINE__, "The check of " + Win::ToUtf8(m_sFilePath) + " ended: " + e.what());
    }
    // Between checks the private document holds nothing: its copy of the text and its trees would
    // double what every open document costs. A pass over no text lets them go, here, off the
    // user-interface thread; the checkers sit it out. A check stopped at the program's end has
    // no next check to make room for.
    if (!IsStopAsked())
        try
        {
            m_pHtmlChecker->SetNames(nullptr);
            m_pCssChecker->SetNames(nullptr);
            m_pReader->SetText(std::wstring());
            m_pPrivate->Parse(true);
            // What the check's copy held lies among blocks still in use: the heap keeps it
            // resident until it is trimmed.
            Win::TrimAfterReaped();
        }
        catch (const QM::SyntaxParser::CParseStopped&)
        {
        }
        catch (const std::exception& e)
        {
            QM::Log::CExceptionWriter(__FILE__, __LINE__,
                                      std::string("A check's document was not emptied: ") + e.what());
        }
    const std::weak_ptr<CCADocParser> wSelf = m_wSelf;
    m_bBusy.store(false, std::memory_order_release);
    // Only a weak reference travels: where the call is dropped (the program ends), nothing of the
    // driver goes with it here. The driver's own reference keeps it until the end is handled.
    Win::PostToUIThread(
        [wSelf]
        {
            if (const std::shared_ptr<CCADocParser> pDriver = wSelf.lock())
                pDriver->OnCheckEnded();
        });
}

void CCADocParser::OnCheckEnded()
{
    if (IsBusy())
        return; // a newer check runs and keeps the driver itself
    if (m_pThread)
        m_pThread->Join(Win::INFINITE);
    m_pThread.reset();
    ++m_nChecks;
    // The caller's reference is the last one when the document has closed: the driver ends here,
    // on the user-interface thread.
    m_pKeepAlive.reset();
}

void CCADocParser::OnDocumentClosed()
{
    m_bClosed.store(true);
    if (m_pPrivate)
        if (QM::Base::ITimerController* pTimers = Timers())
            pTimers->RemoveTimer(this);
}

void CCADocParser::LookAtStop() const
{
    if (IsStopAsked())
        throw QM::SyntaxParser::CParseStopped(__LINE__, __FILE__);
}

void CCADocParser::AskStop()
{
    m_bStopAsked.store(true, std::memory_order_release);
    if (m_pThread)
        m_pThread->RequestStop();
}

bool CCADocParser::StopCheck(unsigned nTimeoutMs)
{
    if (!m_pThread)
        return true;
    AskStop();
    if (!m_pThread->Join(nTimeoutMs))
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                "The check of " + Win::ToUtf8(m_sFilePath) + " did not end in time; it is let go");
        m_pThread->Detach();
        return false;
    }
    m_pThread.reset();
    m_bBusy.store(false, std::memory_order_release);
    m_pKeepAlive.reset();
    return true;
}

std::wstring CCADocParser::GetFilePath() const
{
    return m_bClosed.load() ? std::wstring() : m_sFilePath;
}

} // namespace QM::Inspecta
