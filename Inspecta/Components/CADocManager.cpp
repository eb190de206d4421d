#include "Inspecta/Components/CADocManager.h"

#include "Inspecta/Components/CADocParser.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Logger/Logger.h"

#include <algorithm>
#include <chrono>

namespace QM::Inspecta
{

namespace
{

bool IsCheckedFactory(const std::wstring& sName)
{
    return sName == L"PHPSynxDocFactory" || sName == L"HTMLSynxDocFactory" || sName == L"CSSSynxDocFactory";
}

} // namespace

CCADocManager::CCADocManager() = default;

CCADocManager::~CCADocManager()
{
    m_aConnections.clear();
    Shutdown();
    m_aDrivers.clear();
}

void CCADocManager::Init(QM::SDK::IApplication* pApp, CCAErrorsManager* pErrors, CHtmlCustomItemsKeeper* pKeeper)
{
    auto pParser =
        std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    InitWith(pApp, pErrors, pKeeper, pParser ? pParser->GetSynxDocManager() : nullptr,
             pParser ? pParser->GetDefRegions() : nullptr);
    if (pParser)
        m_pSharedRegions = pParser->ShareDefRegions();
}

void CCADocManager::InitWith(QM::SDK::IApplication* pApp, CCAErrorsManager* pErrors, CHtmlCustomItemsKeeper* pKeeper,
                             QM::SyntaxParser::ISynxDocumentManager* pDocuments,
                             QM::SyntaxParser::CDefRegions* pRegions)
{
    m_pApp = pApp;
    m_pErrors = pErrors;
    m_pKeeper = pKeeper;
    m_pRegions = pRegions;
    m_pDocuments = pDocuments;
    if (m_pDocuments)
        m_aConnections.emplace_back(m_pDocuments->sigDocumentCreated.connect(
            [this](std::shared_ptr<QM::SyntaxParser::ISynxDocument> p) { OnSynxDocCreated(p); }));
    // Before the documents close and the parser library goes: the checks are waited for while
    // everything they read is still there.
    m_aConnections.emplace_back(pApp->sigAppExit.connect([this] { Shutdown(); }));
}

void CCADocManager::OnSynxDocCreated(const std::shared_ptr<QM::SyntaxParser::ISynxDocument>& pDocument)
{
    // A parser document of a file no view shows (the code model's) has no host and no edits.
    if (m_bShutDown || !pDocument || !pDocument->GetDocument() || !IsCheckedFactory(pDocument->GetFactoryName()))
        return;
    auto pDriver = std::make_shared<CCADocParser>(*this, pDocument);
    pDriver->SetSelf(pDriver);
    m_aDrivers.push_back(pDriver);
    // Held by the manager's connections: they end with the manager, and a document that closes
    // later finds nothing to call.
    m_aConnections.emplace_back(
        pDocument->sigHostClosing.connect([this](QM::SDK::IDocument* pHost) { OnSynxDocClosed(pHost); }));
}

void CCADocManager::OnSynxDocClosed(QM::SDK::IDocument* pHost)
{
    // The document's connection goes with the document's signal; the list keeps only live ones.
    std::erase_if(m_aConnections, [](const boost::signals2::scoped_connection& c) { return !c.connected(); });
    const auto it = std::find_if(m_aDrivers.begin(), m_aDrivers.end(),
                                 [pHost](const std::shared_ptr<CCADocParser>& p) { return p->GetHost() == pHost; });
    if (it == m_aDrivers.end())
        return;
    const std::shared_ptr<CCADocParser> pDriver = *it;
    m_aDrivers.erase(it);
    // Read before the driver lets the document go: the closing text and where it came from.
    auto* pStandard = dynamic_cast<QM::SDK::IStandartDocument*>(pHost);
    QM::Editor::IController* pController = pStandard ? pStandard->GetController() : nullptr;
    QM::Editor::IDocBuffer* pBuffer = pController ? pController->GetDocBuffer() : nullptr;
    const std::wstring sPath = pBuffer ? pHost->GetPathName() : std::wstring();
    QM::Encoding::IEnc* pEncoding = pBuffer ? pStandard->GetEncoding() : nullptr;
    pDriver->OnDocumentClosed();
    std::erase_if(m_aFinishing, [](const std::weak_ptr<CCADocParser>& w) { return w.expired(); });
    if (pDriver->IsBusy())
        m_aFinishing.push_back(pDriver);
    // With no check running the driver ends here; otherwise once its check's end is handled.
    if (!sPath.empty() && pBuffer && m_fnClosed)
        m_fnClosed(sPath, [pBuffer] { return pBuffer->GetFileText(L"\n"); }, pEncoding);
}

std::shared_ptr<CCADocParser> CCADocManager::FindDriver(QM::SDK::IDocument* pHost) const
{
    for (const auto& pDriver : m_aDrivers)
        if (pDriver->GetHost() == pHost)
            return pDriver;
    return nullptr;
}

std::size_t CCADocManager::GetFinishingCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_aFinishing.begin(), m_aFinishing.end(), [](const auto& w) { return !w.expired(); }));
}

namespace
{

// What checks let go at the program's end still read; never released (the process ends soon
// after): a let-go check never meets freed memory, and nothing it keeps ends on its thread.
std::vector<std::shared_ptr<void>>& KeptForTheRun()
{
    static auto* pKept = new std::vector<std::shared_ptr<void>>();
    return *pKept;
}

} // namespace

void CCADocManager::KeepForTheRun(const std::shared_ptr<CCADocParser>& pDriver)
{
    // Asked and let go once: a later end (the application's exit signal after an earlier
    // Shutdown) does not wait for it again.
    std::erase(m_aDrivers, pDriver);
    // The driver holds the private document, its parser and the checkers; the region kinds its
    // lexer and semantic parsers read belong to the parser component, which the program releases
    // next, with its shutdown's work done.
    std::vector<std::shared_ptr<void>>& aKept = KeptForTheRun();
    aKept.push_back(pDriver);
    if (m_pSharedRegions)
        aKept.push_back(m_pSharedRegions);
}

bool CCADocManager::Shutdown(unsigned nWaitMs)
{
    m_bShutDown = true;
    std::vector<std::shared_ptr<CCADocParser>> aRunning;
    for (const auto& pDriver : m_aDrivers)
        if (pDriver->IsBusy())
            aRunning.push_back(pDriver);
    for (const auto& wDriver : m_aFinishing)
        if (auto pDriver = wDriver.lock())
            aRunning.push_back(pDriver);
    m_aFinishing.clear();
    // All are asked first: they stop side by side, and the wait is for the slowest.
    for (const auto& pDriver : aRunning)
        pDriver->AskStop();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nWaitMs);
    bool bAllEnded = true;
    for (const auto& pDriver : aRunning)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (pDriver->StopCheck(left > 0 ? static_cast<unsigned>(left) : 0u))
            continue;
        bAllEnded = false;
        KeepForTheRun(pDriver);
    }
    return bAllEnded;
}

std::shared_ptr<const SCACheckNames> CCADocManager::GetCheckNames()
{
    if (!m_pNames || !m_pNames->bComplete)
    {
        QM::SyntaxParser::ICodeStructure* pStructure = nullptr;
        try
        {
            auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
                m_pApp ? m_pApp->GetComponent(L"IParserComponent") : nullptr);
            pStructure = pParser ? pParser->GetCodeStructure() : nullptr;
        }
        catch (const std::exception&)
        {
        }
        m_pNames = ReadCheckNames(pStructure);
    }
    return m_pNames;
}

} // namespace QM::Inspecta
