#include "Quillmere/Instance/MultipleInstanceResolver.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/Wnd.h"
#include "Win/LocalSocket.h"
#include "Win/Path.h"
#include "Win/Sync.h"

#include <deque>
#include <iterator>

using QM::Instance::SHandOver;

namespace
{

// The first files of a list, a line each, for a message.
std::wstring FileList(const std::vector<std::wstring>& aFiles)
{
    std::wstring sList;
    for (std::size_t i = 0; i < aFiles.size() && i < 5; ++i)
        sList += L"\n" + (aFiles[i].size() > 120 ? aFiles[i].substr(0, 120) + L"..." : aFiles[i]);
    if (aFiles.size() > 5)
        sList += L"\n(" + std::to_wstring(aFiles.size() - 5) + L" more)";
    return sList;
}

} // namespace

struct CMultipleInstanceResolver::SPending
{
    CMultipleInstanceResolver* pOwner = nullptr; // null once the resolver went
    std::deque<SHandOver> aHandOvers;
    bool bQueued = false;
};

CMultipleInstanceResolver::CMultipleInstanceResolver(QM::SDK::IApplication* pApp)
    : m_pApp(pApp),
      m_pServer(std::make_unique<Win::CLocalServer>(kInstanceName, QM::Instance::kMaxHandOverMessageBytes)),
      m_pPending(std::make_shared<SPending>())
{
    m_pPending->pOwner = this;
}

CMultipleInstanceResolver::~CMultipleInstanceResolver()
{
    m_pPending->pOwner = nullptr;
}

void CMultipleInstanceResolver::SetCommandLine(std::vector<std::wstring> aArguments,
                                               std::wstring sCurrentFolder)
{
    m_aArguments = std::move(aArguments);
    m_sCurrentFolder = std::move(sCurrentFolder);
}

void CMultipleInstanceResolver::RegisterPreference()
{
    QM::SDK::IASManager* pManager = m_pApp ? m_pApp->GetASManager() : nullptr;
    if (!pManager)
        return;
    m_pAllowMultiInstance =
        pManager->AddCheckBoxVariable(kAllowMultiInstance, pManager->AddPreferenceTab(L"IDE/General"), 0,
                                      L"Allow multiple instances", Win::RECT{10, 25, 300, 40});
}

bool CMultipleInstanceResolver::IsMultiInstanceAllowed() const
{
    return m_pAllowMultiInstance && m_pAllowMultiInstance->GetInt() != 0;
}

bool CMultipleInstanceResolver::Resolve()
{
    RegisterPreference();
    std::wstring sFolder = m_sCurrentFolder;
    if (sFolder.empty())
    {
        try
        {
            sFolder = Win::Path::CurrentFolder();
        }
        catch (const std::exception&)
        {
            // Without a current folder a relative name stays relative; the document manager
            // reports it as missing.
        }
    }
    m_commandLine = QM::Instance::ParseCommandLine(m_aArguments, sFolder);

    try
    {
        if (BecomeFirstInstance())
            return true;
    }
    catch (const Win::CSystemError& e)
    {
        // No meeting point can be made here (no private runtime folder, a path too long for a
        // socket): this process runs on its own rather than not at all.
        QM::Log::CMessageWriter(__FILE__, __LINE__,
                                std::string("Single-instance check unavailable: ") + e.what());
        m_bFirstInstance = true;
        return true;
    }

    // A project opened while several instances are allowed gets an IDE of its own.
    if (IsMultiInstanceAllowed() && m_commandLine.bProject)
        return true;

    const std::uint64_t nDeadline = Win::GetTickCount64() + kHandOverTimeoutMs;
    for (;;)
    {
        if (HandOver(nDeadline))
            return false;
        // Nobody took the files. When the holder has ended meanwhile, this process takes its
        // place and opens them itself instead of ending with them unopened. A holder that is
        // closing refuses them and keeps its claim until it has ended, and one that ended while
        // it started a program leaves the claim with that program for the moment it takes to
        // become it: both let go soon, so the claim is tried again until the time is up.
        try
        {
            if (BecomeFirstInstance())
                return true;
        }
        catch (const Win::CSystemError&)
        {
        }
        if (Win::GetTickCount64() >= nDeadline)
            break;
        Win::Sleep(kClaimRetryMs);
    }
    QM::Log::CMessageWriter(__FILE__, __LINE__,
                            std::string("The running Quillmere did not take the command line in time"));
    if (!m_commandLine.aFiles.empty())
        ReportNotHandedOver(m_commandLine.aFiles);
    return false;
}

void CMultipleInstanceResolver::ReportNotHandedOver(const std::vector<std::wstring>& aFiles) const
{
    const std::wstring sText = std::to_wstring(aFiles.size()) +
                               L" file(s) were not opened: the running Quillmere did not answer in time:" +
                               FileList(aFiles);
    QM::Log::CMessageWriter(__FILE__, __LINE__, sText);
    Win::MessageBox(nullptr, sText, L"Quillmere", Win::MB_OK | Win::MB_ICONWARNING);
}

bool CMultipleInstanceResolver::BecomeFirstInstance()
{
    if (!m_pServer->Claim())
        return false;
    m_bFirstInstance = true;
    m_pServer->SetHandler([this](const std::string& sMessage) { return Receive(sMessage); });
    return true;
}

bool CMultipleInstanceResolver::HandOver(std::uint64_t nDeadline)
{
    SHandOver handOver;
    handOver.nCodePage = m_commandLine.nCodePage;
    handOver.aFiles = m_commandLine.aFiles;
    std::vector<std::wstring> aLeftOut;
    const std::vector<SHandOver> aParts = QM::Instance::SplitHandOver(handOver, aLeftOut);
    if (!aLeftOut.empty())
    {
        // No receiver would take them; the rest still goes.
        const std::wstring sText = std::to_wstring(aLeftOut.size()) +
                                   L" file(s) could not be handed to the running Quillmere (a path that "
                                   L"is empty, relative or longer than 16 KiB):" +
                                   FileList(aLeftOut);
        QM::Log::CMessageWriter(__FILE__, __LINE__, sText);
        Win::MessageBox(nullptr, sText, L"Quillmere", Win::MB_OK | Win::MB_ICONWARNING);
    }
    for (const SHandOver& part : aParts)
    {
        const std::uint64_t nNow = Win::GetTickCount64();
        const auto nLeft = unsigned(nNow < nDeadline ? nDeadline - nNow : 0);
        // No listener means the holder is setting up or going: the caller tries the claim and
        // then this again, which a wait for the listener here would hold up until the time is up.
        const auto reply =
            Win::SendLocalRequest(kInstanceName, QM::Instance::EncodeHandOver(part), nLeft, 16, false);
        // "Refused" comes from an IDE that is closing; the caller then tries to take its place
        // with the files that did not go.
        if (!reply || *reply != QM::Instance::kHandOverTaken)
            return false;
        auto& aFiles = m_commandLine.aFiles;
        aFiles.erase(aFiles.begin(), aFiles.begin() + std::ptrdiff_t(std::min(aFiles.size(), part.aFiles.size())));
    }
    return true;
}

void CMultipleInstanceResolver::StartReceiving()
{
    if (m_bFirstInstance)
        m_pServer->StartServing();
}

std::string CMultipleInstanceResolver::Receive(const std::string& sMessage)
{
    auto handOver = QM::Instance::DecodeHandOver(sMessage);
    if (!handOver)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("A malformed hand-over was refused"));
        throw std::invalid_argument("malformed hand-over"); // drops the connection unanswered
    }
    if (m_fnCheck && !m_fnCheck())
        return QM::Instance::kHandOverRefused;
    // Answered now; opened from the message loop, where a question or an error box may wait on
    // a person without holding up the later start.
    m_pPending->aHandOvers.push_back(std::move(*handOver));
    if (!QueueDelivery())
    {
        // No message loop to wait for: nothing can be shown either, and every slice goes now.
        const std::shared_ptr<SPending> pPending = m_pPending;
        while (pPending->pOwner && !pPending->aHandOvers.empty())
            Deliver();
    }
    return QM::Instance::kHandOverTaken;
}

bool CMultipleInstanceResolver::QueueDelivery()
{
    if (m_pPending->bQueued)
        return true;
    m_pPending->bQueued = true;
    const bool bPosted = Win::PostToUIThread(
        [pPending = m_pPending]
        {
            pPending->bQueued = false;
            if (pPending->pOwner)
                pPending->pOwner->Deliver();
        });
    if (!bPosted)
        m_pPending->bQueued = false;
    return bPosted;
}

void CMultipleInstanceResolver::Deliver()
{
    // One slice at a time, the next one queued behind whatever else waits: later starts are
    // answered, and the window painted, while thousands of files open. A box shown while
    // opening runs a nested loop, through which the next slices are delivered in turn.
    const std::shared_ptr<SPending> pPending = m_pPending;
    if (pPending->aHandOvers.empty())
        return;
    SHandOver& front = pPending->aHandOvers.front();
    SHandOver slice{front.nCodePage, {}};
    if (front.aFiles.size() <= kFilesPerSlice)
    {
        slice.aFiles = std::move(front.aFiles);
        pPending->aHandOvers.pop_front();
    }
    else
    {
        const auto itEnd = front.aFiles.begin() + std::ptrdiff_t(kFilesPerSlice);
        slice.aFiles.assign(std::make_move_iterator(front.aFiles.begin()), std::make_move_iterator(itEnd));
        front.aFiles.erase(front.aFiles.begin(), itEnd);
    }
    if (m_fnReceiver)
        m_fnReceiver(slice);
    if (!pPending->pOwner)
        return; // the resolver went while the files were opened
    if (!pPending->aHandOvers.empty())
        QueueDelivery();
    else if (m_fnDone)
        m_fnDone();
}

bool CMultipleInstanceResolver::OpenCommandLineFiles()
{
    return OpenFiles(m_commandLine.aFiles, m_commandLine.nCodePage, m_fnOpen);
}

bool CMultipleInstanceResolver::OpenFiles(const std::vector<std::wstring>& aFiles, int nCodePage,
                                          const OpenDocumentFn& fnOpen)
{
    if (!fnOpen)
    {
        if (!aFiles.empty())
            QM::Log::CMessageWriter(__FILE__, __LINE__,
                                    "No document manager to open " + std::to_string(aFiles.size()) +
                                        " file(s)");
        return false;
    }
    bool bOpened = false;
    for (const std::wstring& sFile : aFiles)
    {
        try
        {
            fnOpen(sFile, nCodePage);
            bOpened = true;
        }
        catch (const QM::Base::CException&)
        {
            // The document manager has said what went wrong; the other files still open.
        }
    }
    return bOpened;
}
