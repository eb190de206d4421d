#include "Plugins/Raptorix/Components/DocManager/RaptorixDocManager.h"

#include "Interface/Base/Exception.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Plugins/Raptorix/Components/Completion/VoltACHandler.h"
#include "Win/File.h"
#include "Win/Path.h"

#include <boost/bind/bind.hpp>

#include <fstream>
#include <string_view>
#include <vector>

namespace
{

std::shared_ptr<QM::SyntaxParser::IParserComponent> ParserOf(QM::SDK::IApplication* pApp)
{
    // The storage raises "Can't find component" when the parser is missing.
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(pApp->GetComponent(L"IParserComponent"));
    if (!pParser)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    return pParser;
}

} // namespace

void CRaptorixDocManager::Init(QM::SDK::IApplication* pApp, Win::HICON hIcon,
                               const QM::PluginKit::CTemplateWordsProvider* pWords)
{
    Disconnect();
    m_pApp = pApp;
    m_hIcon = hIcon;
    m_pWords = pWords;
    // A new program's code model holds no library yet, whoever held it in the one before.
    m_bToggleHolds = false;
    m_bProjectHolds = false;
    using boost::placeholders::_1;
    m_created = ParserOf(pApp)->GetSynxDocManager()->sigDocumentCreated.connect(
        boost::bind(&CRaptorixDocManager::OnDocumentCreated, this, _1));
    QM::Projectory::IProjectory* pProject = QM::Projectory::FindProjectory(pApp);
    if (!pProject)
        throw QM::Base::CCriticalError(L"Can't find component IPMComponent", __LINE__, __FILE__);
    m_opened = pProject->sigProjectOpened.connect(boost::bind(&CRaptorixDocManager::OnProjectOpened, this, _1));
    m_closed = pProject->sigProjectClosed.connect(boost::bind(&CRaptorixDocManager::OnProjectClosed, this, _1));
}

void CRaptorixDocManager::Disconnect()
{
    m_created.disconnect();
    m_opened.disconnect();
    m_closed.disconnect();
}

void CRaptorixDocManager::OnDocumentCreated(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument)
{
    if (!pDocument || !pDocument->GetDocument() || !m_pWords)
        return;
    std::wstring sMode;
    try
    {
        sMode = pDocument->GetFactoryName();
    }
    catch (const QM::Base::CException&)
    {
        // A document without a factory of its own has no mode of Volt's.
        return;
    }
    if (sMode != L"Volt")
        return;
    auto pHandler = std::make_shared<CVoltACHandler>(m_pApp, pDocument.get(), *m_pWords, m_hIcon);
    auto pManager = std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(pDocument->GetComponent(L"IACManager"));
    if (pManager)
        pManager->AddHandler(pHandler);
}

void CRaptorixDocManager::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    if (!pProject)
        return;
    Hold(m_bProjectHolds, IsRaptorixProject(pProject->GetProjectFolder()));
}

void CRaptorixDocManager::OnProjectClosed(QM::Projectory::IProjectory*)
{
    Hold(m_bProjectHolds, false);
}

void CRaptorixDocManager::Hold(bool& bHolder, bool bHold)
{
    if (bHolder == bHold)
        return;
    const bool bWasHeld = m_bToggleHolds || m_bProjectHolds;
    bHolder = bHold;
    const bool bHeld = m_bToggleHolds || m_bProjectHolds;
    if (bHeld == bWasHeld || !m_pApp)
        return;
    QM::SyntaxParser::IPreparseManager* pManager = ParserOf(m_pApp)->GetPreparseManager();
    if (!pManager)
        return;
    if (bHeld)
        pManager->AttachLibrary(L"Raptorix");
    else
        pManager->DetachLibrary(L"Raptorix");
}

bool CRaptorixDocManager::IsRaptorixProject(const std::wstring& sFolder)
{
    if (sFolder.empty())
        return false;
    const std::wstring sIndex = Win::Path::Join(sFolder, L"index.php");
    if (!Win::IsFile(sIndex))
        return false;
    std::ifstream in(Win::ToOsPath(sIndex), std::ios::binary);
    if (!in)
        return false;
    std::string sBytes(kIndexReadLimit, '\0');
    in.read(sBytes.data(), static_cast<std::streamsize>(sBytes.size()));
    sBytes.resize(static_cast<std::size_t>(in.gcount()));
    // The text ends at its first zero byte: a file in UTF-16 names nothing.
    const std::string_view sText(sBytes.data(), sBytes.find('\0') == std::string::npos ? sBytes.size() : sBytes.find('\0'));
    return sText.find("new \\Raptorix\\") != std::string_view::npos || sText.find("Raptorix\\") != std::string_view::npos;
}
