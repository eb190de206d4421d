#include "Inspecta/Components/CAProjectHandler.h"

#include "Inspecta/Components/CAComponent.h"
#include "Inspecta/Components/CAErrorsManager.h"
#include "Inspecta/PhpChecker/PhpSyntaxParser.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/helpers/PathSet.h"
#include "Lib/helpers/StatusText.h"
#include "Lib/xml/XmlEscape.h"
#include "Lib/xml/XmlParser.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Wnd.h"
#include "Win/Path.h"

#include <chrono>
#include <climits>
#include <cwchar>
#include <exception>
#include <algorithm>

namespace QM::Inspecta
{

namespace
{

constexpr const wchar_t* kReportVersion = L"5.3";


// The C library's decimal reading: leading blanks, a sign, digits; nothing read gives 0.
int DecimalOf(const std::wstring& sField)
{
    const long nValue = std::wcstol(sField.c_str(), nullptr, 10);
    return nValue > INT_MAX ? INT_MAX : nValue < INT_MIN ? INT_MIN : static_cast<int>(nValue);
}

} // namespace

CCAProjectHandler::CCAProjectHandler() : m_pSelf(std::make_shared<CCAProjectHandler*>(this)) {}

CCAProjectHandler::~CCAProjectHandler()
{
    m_aConnections.clear();
    Shutdown();
    *m_pSelf = nullptr;
    m_pAlive.reset();
}

void CCAProjectHandler::Init(QM::SDK::IApplication* pApp, CCAComponent* pComponent, CCAErrorsManager* pErrors)
{
    m_pApp = pApp;
    m_pComponent = pComponent;
    m_pErrors = pErrors;
    std::shared_ptr<QM::SyntaxParser::IParserComponent> pParser;
    try
    {
        pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    }
    catch (const QM::Base::CException&)
    {
    }
    QM::SyntaxParser::ICodeStructure* pStructure = pParser ? pParser->GetCodeStructure() : nullptr;
    m_pDocuments = pParser ? pParser->GetSynxDocManager() : nullptr;
    m_pRegions = pParser ? pParser->GetDefRegions() : nullptr;
    QM::Projectory::IProjectory* pProject = Project();
    if (!pStructure || !pProject || !m_pDocuments || !m_pRegions)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                std::string("No project manager or code model: the project is not checked"));
        return;
    }
    m_aConnections.emplace_back(
        pProject->sigProjectClosed.connect([this](QM::Projectory::IProjectory* p) { OnProjectClosed(p); }));
    m_aConnections.emplace_back(pStructure->sigProjectParsed.connect([this] { OnProjectParsed(); }));
    // Before the parser library goes: a run reads its documents and region kinds.
    m_aConnections.emplace_back(pApp->sigAppExit.connect([this] { Shutdown(); }));
}

QM::Projectory::IProjectory* CCAProjectHandler::Project() const
{
    try
    {
        return QM::Projectory::FindProjectory(m_pApp);
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

void CCAProjectHandler::OnProjectParsed()
{
    if (m_bShutDown)
        return;
    if (m_bActive)
    {
        // The run going stops between two files; this parse's run follows its end, so that two
        // runs never post findings side by side.
        m_runStop.Set();
        if (m_pThreadCtrl)
            m_pThreadCtrl->RequestStop();
        m_bPending = true;
        return;
    }
    StartRun();
}

void CCAProjectHandler::StartRun()
{
    QM::Projectory::IProjectory* pProject = Project();
    if (!pProject || !pProject->IsOpened())
        return;
    ReadErrorsReport(pProject);
    QM::SDK::IThreadManager* pThreads = m_pApp ? m_pApp->GetThreadManager() : nullptr;
    if (!pThreads)
        return;
    auto pInput = std::make_shared<SRunInput>();
    pInput->nRun = ++m_nRun;
    // The lists are read here: the project manager changes them on this thread only.
    const QM::Projectory::SExternalChanges changes = pProject->GetExternalChanges();
    if (changes.bHadCache)
    {
        pInput->aFiles = changes.aNew;
        pInput->aFiles.insert(pInput->aFiles.end(), changes.aChanged.begin(), changes.aChanged.end());
    }
    else
        pProject->GetFiles(pInput->aFiles);
    m_runStop = pInput->stop;
    try
    {
        pInput->pCtrl = pThreads->StartThread(this, 0);
    }
    catch (const std::exception& e)
    {
        QM::Log::CExceptionWriter(__FILE__, __LINE__, std::string("No thread for the project check: ") + e.what());
        return;
    }
    if (!pInput->pCtrl)
        return;
    m_pThreadCtrl = pInput->pCtrl;
    {
        std::lock_guard lock(m_inputLock);
        m_pInput = pInput;
    }
    {
        std::lock_guard lock(m_endLock);
        m_bBodyRunning = true;
    }
    m_bActive = true;
    m_pThreadCtrl->Resume();
}

bool CCAProjectHandler::IsSkippedKind(const std::wstring& sPath)
{
    // ".htm" covers ".html" too.
    return sPath.find(L".sql") != std::wstring::npos || sPath.find(L".htm") != std::wstring::npos ||
           sPath.find(L".css") != std::wstring::npos;
}

bool CCAProjectHandler::CheckFile(const std::wstring& sPath, std::vector<SCAError>& aFound,
                                  const std::atomic<bool>* pStop)
{
    aFound.clear();
    if (IsSkippedKind(sPath) || !m_pDocuments || !m_pRegions)
        return false;
    try
    {
        if (Win::GetFileSize(sPath) > kLargestFile)
            return false;
    }
    catch (const std::exception&)
    {
        // A file that cannot be opened is left to the loading below, which says why.
    }
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument = m_pDocuments->CreateCheckDocument(sPath);
    if (!pDocument)
        return false;
    ++m_nDocumentsMade;
    struct SClose
    {
        QM::SyntaxParser::ISynxDocument& document;
        std::unique_ptr<CPhpSyntaxParser> pChecker;
        ~SClose()
        {
            pChecker.reset();
            try
            {
                document.Close();
            }
            catch (const std::exception&)
            {
            }
        }
    } closing{*pDocument, nullptr};
    // Without the errors manager the checker keeps its findings; the run hands them over.
    closing.pChecker = std::make_unique<CPhpSyntaxParser>(m_pRegions, nullptr);
    closing.pChecker->Init(pDocument.get());
    closing.pChecker->SetFileName(sPath);
    // The program's end stops a file's parse too; a close or a newer parse lets it end.
    if (auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(pDocument->GetComponent(L"IParser")))
        pParser->SetStopFlag(pStop ? pStop : &m_bExitStop);
    if (m_fnBeforeParse)
        m_fnBeforeParse(sPath, *pDocument);
    pDocument->Parse(true);
    aFound = closing.pChecker->GetErrors();
    return true;
}

void CCAProjectHandler::Run()
{
    std::shared_ptr<SRunInput> pInput;
    {
        std::lock_guard lock(m_inputLock);
        pInput.swap(m_pInput);
    }
    bool bStopped = true;
    if (pInput)
    {
        // The text goes with this scope, whichever way the run leaves it.
        QM::Helpers::CPostedStatusText status(m_pApp, L"Check project...", m_pAlive);
        const auto Stopped = [&]
        { return pInput->stop.IsSet() || m_bExitStop.load() || pInput->pCtrl->IsStopRequested() != 0; };
        bStopped = false;
        std::vector<SCAError> aFound;
        for (const std::wstring& sPath : pInput->aFiles)
        {
            if (Stopped())
            {
                bStopped = true;
                break;
            }
            bool bChecked = false;
            try
            {
                bChecked = CheckFile(sPath, aFound);
            }
            catch (const QM::SyntaxParser::CParseStopped&)
            {
                bStopped = true;
                break;
            }
            catch (const QM::Base::CException& e)
            {
                QM::Log::CMessageWriter(__FILE__, __LINE__,
                                        L"The project check skipped " + sPath + L": " + e.GetMessage());
            }
            catch (const std::exception& e)
            {
                QM::Log::CMessageWriter(__FILE__, __LINE__,
                                        "The project check skipped " + Win::ToUtf8(sPath) + ": " + e.what());
            }
            if (!bChecked)
                continue;
            Win::PostToUIThread(
                [pSelf = m_pSelf, nRun = pInput->nRun, sPath, aFound]() mutable
                {
                    if (*pSelf)
                        (*pSelf)->OnFileChecked(nRun, sPath, std::move(aFound));
                });
        }
    }
    Win::PostToUIThread(
        [pSelf = m_pSelf, nRun = pInput ? pInput->nRun : 0u, bStopped]
        {
            if (*pSelf)
                (*pSelf)->OnRunEnded(nRun, bStopped);
        });
    // The last the run does: from here the handler may go.
    std::lock_guard lock(m_endLock);
    m_bBodyRunning = false;
    m_endCond.notify_all();
}

void CCAProjectHandler::OnFileChecked(unsigned nRun, const std::wstring& sPath, std::vector<SCAError> aFound)
{
    // A run of a project closed since adds nothing.
    if (nRun != m_nRun || !m_pErrors)
        return;
    // The file's rows, from the report or an earlier check, give way to this check's.
    if (aFound.empty())
        m_pErrors->RemoveFileErrors(sPath);
    else
        m_pErrors->SetFileErrors(sPath, aFound);
}

void CCAProjectHandler::OnRunEnded(unsigned nRun, bool bStopped)
{
    m_bActive = false;
    m_pThreadCtrl.reset();
    ++m_nRunsEnded;
    if (!bStopped && nRun == m_nRun && m_pErrors)
        m_pErrors->PostProjectChecked();
    if (m_bPending && !m_bShutDown)
    {
        m_bPending = false;
        StartRun();
    }
}

void CCAProjectHandler::OnDocumentClosed(const std::wstring& sPath, const std::function<std::wstring()>& fnText,
                                         QM::Encoding::IEnc* pEncoding)
{
    QM::Projectory::IProjectory* pProject = Project();
    if (!m_pErrors || sPath.empty() || !fnText || !pProject || !pProject->IsOpened() ||
        !pProject->IsInProjectFolder(sPath))
        return;
    try
    {
        if (Win::GetFileSize(sPath) > kLargestFile)
            return;
        // A file of another encoding than UTF-8 (Latin-1, UTF-16) read as UTF-8 would never
        // equal the text its document held, and each close would check it again.
        const std::string bytes = Win::ReadWholeFile(sPath);
        const std::wstring sDisk =
            pEncoding ? pEncoding->Decode(QM::Encoding::IEnc::StringBuffer(bytes)) : Win::FromUtf8(bytes);
        if (sDisk == fnText())
            return;
    }
    catch (const std::exception&)
    {
        // Unreadable: the check below logs why, or the findings are removed.
    }
    std::vector<SCAError> aFound;
    bool bChecked = false;
    // Its own stop flag: the program's end, which may be what closes the document, must not
    // cut this one parse short.
    const std::atomic<bool> bNever{false};
    try
    {
        bChecked = CheckFile(sPath, aFound, &bNever);
    }
    catch (const std::exception& e)
    {
        QM::Log::CExceptionWriter(__FILE__, __LINE__,
                                  "The check of " + Win::ToUtf8(sPath) + " as it closed: " + e.what());
    }
    if (bChecked)
        m_pErrors->SetFileErrors(sPath, aFound);
    else
        m_pErrors->RemoveFileErrors(sPath);
}

void CCAProjectHandler::OnProjectClosed(QM::Projectory::IProjectory* pProject)
{
    // Whatever the run going still finds belongs to the project that closes.
    ++m_nRun;
    m_bPending = false;
    if (m_bActive)
    {
        m_runStop.Set();
        if (m_pThreadCtrl)
            m_pThreadCtrl->RequestStop();
        m_pThreadCtrl.reset();
    }
    if (!pProject)
        return;
    WriteErrorsReport(pProject);
    if (pProject->GetCloseFlag())
        return;
    std::vector<std::wstring> aFiles;
    pProject->GetFiles(aFiles);
    if (m_pErrors)
        for (const std::wstring& sPath : aFiles)
            m_pErrors->RemoveFileErrors(sPath);
}

std::wstring CCAProjectHandler::FormatErrorValue(const SCAError& error)
{
    std::wstring s;
    for (const int n : {error.nStartColumn, error.nStartLine, error.nEndColumn, error.nEndLine, error.nCode, error.nKind})
        s += std::to_wstring(n) + L";";
    return s;
}

SCAError CCAProjectHandler::ParseErrorValue(const std::wstring& sText)
{
    int aFields[6] = {};
    std::size_t nStart = 0;
    for (int& nField : aFields)
    {
        const std::size_t nEnd = sText.find(L';', nStart);
        nField = DecimalOf(sText.substr(std::min(nStart, sText.size()), nEnd == std::wstring::npos ? std::wstring::npos : nEnd - nStart));
        nStart = nEnd == std::wstring::npos ? 0 : nEnd + 1;
    }
    return SCAError{aFields[0], aFields[1], aFields[2], aFields[3], aFields[4], aFields[5]};
}

std::wstring CCAProjectHandler::MakeErrorsReport(const std::vector<std::wstring>& aFiles)
{
    std::wstring sText = L"<errors version=\"" + std::wstring(kReportVersion) + L"\">\n";
    std::vector<SCAError> aErrors;
    for (const std::wstring& sPath : aFiles)
    {
        aErrors.clear();
        if (m_pErrors)
            m_pErrors->GetFileErrors(sPath, aErrors);
        if (aErrors.empty())
            continue;
        // A path with '&', '<' or a quote made the element ill-formed, and the project manager
        // then kept none of the findings: it goes escaped, and reads back as it was.
        sText += L"<errfile name=\"";
        QM::XML::AppendEscapedXmlAttribute(sText, sPath, false);
        sText += L"\">\n";
        for (const SCAError& error : aErrors)
            sText += L"\t<error val=\"" + FormatErrorValue(error) + L"\"/>\n";
        sText += L"</errfile>\n";
    }
    return sText + L"</errors>\n";
}

void CCAProjectHandler::WriteErrorsReport(QM::Projectory::IProjectory* pProject)
{
    if (!pProject)
        return;
    std::vector<std::wstring> aFiles;
    pProject->GetFiles(aFiles);
    pProject->WriteProjectNode(MakeErrorsReport(aFiles), L"errors");
}

void CCAProjectHandler::ReadErrorsReport(QM::Projectory::IProjectory* pProject)
{
    if (!pProject || !m_pErrors)
        return;
    const QM::Projectory::SExternalChanges changes = pProject->GetExternalChanges();
    if (!changes.bHadCache)
        return;
    const std::wstring sReport = pProject->ReadProjectNode(L"errors");
    LoadErrorsReport(sReport, changes.aMissing);
}

void CCAProjectHandler::LoadErrorsReport(const std::wstring& sReport, const std::vector<std::wstring>& aMissing)
{
    if (sReport.empty() || !m_pErrors)
        return;
    const QM::Helpers::CPathSet missing(aMissing);
    try
    {
        QM::XML::CXmlParser xml;
        xml.Load(sReport, false);
        if (xml.GetNodeText(L"/errors/@version") != kReportVersion)
            return;
        // Every finding with its file's name, in one pass over the report.
        std::vector<std::vector<std::wstring>> aRows;
        xml.GetNodeFields(aRows, L"/errors/errfile/error", {L"@val", L"../@name"});
        std::vector<SCAError> aRecords;
        for (std::size_t i = 0; i < aRows.size();)
        {
            const std::wstring& sName = aRows[i][1];
            aRecords.clear();
            for (; i < aRows.size() && aRows[i][1] == sName; ++i)
                aRecords.push_back(ParseErrorValue(aRows[i][0]));
            if (!missing.Holds(sName))
                m_pErrors->SetFileErrors(sName, aRecords);
        }
    }
    catch (const std::exception&)
    {
        // Text that is not well-formed: nothing is stored.
    }
}

bool CCAProjectHandler::Shutdown(unsigned nWaitMs)
{
    m_bShutDown = true;
    m_bPending = false;
    m_bExitStop.store(true);
    m_runStop.Set();
    if (m_pThreadCtrl)
        m_pThreadCtrl->RequestStop();
    std::unique_lock lock(m_endLock);
    if (m_endCond.wait_for(lock, std::chrono::milliseconds(nWaitMs), [this] { return !m_bBodyRunning; }))
        return true;
    QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("The project check did not end in time"));
    return false;
}

} // namespace QM::Inspecta
