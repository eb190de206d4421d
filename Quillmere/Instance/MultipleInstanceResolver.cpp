#include "Quillmere/Instance/MultipleInstanceResolver.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/LocalSocket.h"
#include "Win/Path.h"

using QM::Instance::SHandOver;

CMultipleInstanceResolver::CMultipleInstanceResolver(QM::SDK::IApplication* pApp)
    : m_pApp(pApp), m_pServer(std::make_unique<Win::CLocalServer>(kInstanceName))
{
}

CMultipleInstanceResolver::~CMultipleInstanceResolver() = default;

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

    if (HandOver())
        return false;

    // Nobody took the files. When the holder has ended meanwhile, this process takes its place
    // and opens them itself instead of ending with them unopened.
    try
    {
        if (BecomeFirstInstance())
            return true;
    }
    catch (const Win::CSystemError&)
    {
    }
    QM::Log::CMessageWriter(__FILE__, __LINE__,
                            std::string("The running Quillmere did not take the command line in time"));
    return false;
}

bool CMultipleInstanceResolver::BecomeFirstInstance()
{
    if (!m_pServer->Claim())
        return false;
    m_bFirstInstance = true;
    m_pServer->SetHandler([this](const std::string& sMessage) { return Receive(sMessage); });
    return true;
}

bool CMultipleInstanceResolver::HandOver()
{
    SHandOver handOver;
    handOver.nCodePage = m_commandLine.nCodePage;
    handOver.aFiles = m_commandLine.aFiles;
    const auto reply =
        Win::SendLocalRequest(kInstanceName, QM::Instance::EncodeHandOver(handOver), kHandOverTimeoutMs, 16);
    // "Refused" comes from an IDE that is closing; the caller then tries to take its place.
    return reply && *reply == QM::Instance::kHandOverTaken;
}

void CMultipleInstanceResolver::StartReceiving()
{
    if (m_bFirstInstance)
        m_pServer->StartServing();
}

std::string CMultipleInstanceResolver::Receive(const std::string& sMessage)
{
    const auto handOver = QM::Instance::DecodeHandOver(sMessage);
    if (!handOver)
    {
        QM::Log::CMessageWriter(__FILE__, __LINE__, std::string("A malformed hand-over was refused"));
        throw std::invalid_argument("malformed hand-over"); // drops the connection unanswered
    }
    return m_fnReceiver && m_fnReceiver(*handOver) ? QM::Instance::kHandOverTaken
                                                   : QM::Instance::kHandOverRefused;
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
