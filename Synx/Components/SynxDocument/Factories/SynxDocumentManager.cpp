#include "Synx/Components/SynxDocument/Factories/SynxDocumentManager.h"

#include "Interface/Base/Check.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Lib/SynxBase/Reader.h"
#include "Logger/Logger.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserFile/FileType.h"
#include "Synx/Components/SynxDocument/Factories/HtmlSynxDocFactory.h"
#include "Synx/Components/SynxDocument/Factories/LanguageSynxDocFactory.h"
#include "Synx/Components/SynxDocument/Factories/PhpSynxDocFactory.h"
#include "Synx/Components/SynxDocument/Factories/ScriptSynxDocFactories.h"
#include "Synx/Components/SynxDocument/Factories/SingleLanguageSynxDocFactories.h"
#include "Synx/Components/SynxDocument/SynxDocument.h"
#include "Synx/Parser/ParserBase.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/Wnd.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <string_view>

namespace QM::SyntaxParser
{

namespace
{

constexpr const char* kSource = "Components/SynxDocument/SynxDocumentManager";

// Line breaks of every platform become "\n", in place: most files hold no CR at all, and a
// whole file's wide text is not copied for them.
// The text up to the end of its first line that is not blank (spaces and tabs alone), with its
// line break, else the whole text: what a reader takes its first line from (GetFirstLine).
std::string_view FirstLineOf(std::string_view bytes)
{
    std::size_t nAt = 0;
    for (;;)
    {
        // Each byte against both breaks here: find_first_of searched its set of two for each byte,
        // and a file with no break for a long way (an image, a font) is read to its end.
        std::size_t nBreak = nAt;
        while (nBreak < bytes.size() && bytes[nBreak] != '\n' && bytes[nBreak] != '\r')
            ++nBreak;
        if (nBreak == bytes.size())
            return bytes;
        const bool bBlank = bytes.find_first_not_of(" \t", nAt) >= nBreak;
        std::size_t nNext = nBreak + 1;
        if (bytes[nBreak] == '\r' && nNext < bytes.size() && bytes[nNext] == '\n')
            ++nNext;
        if (!bBlank)
            return bytes.substr(0, nNext);
        nAt = nNext;
    }
}

std::wstring UnixLineBreaks(std::wstring sText)
{
    std::size_t nOut = sText.find(L'\r');
    if (nOut == std::wstring::npos)
        return sText;
    for (std::size_t i = nOut; i < sText.size(); ++i)
    {
        if (sText[i] != L'\r')
            sText[nOut++] = sText[i];
        else if (i + 1 >= sText.size() || sText[i + 1] != L'\n')
            sText[nOut++] = L'\n';
    }
    sText.resize(nOut);
    return sText;
}

} // namespace

CSynxDocumentManager::CSynxDocumentManager(CParserComponent* pComponent)
    : m_pComponent(pComponent), m_pSelf(std::make_shared<CSynxDocumentManager*>(this))
{
}

CSynxDocumentManager::~CSynxDocumentManager()
{
    *m_pSelf = nullptr;
    try
    {
        if (QM::Base::ITimerController* pTimers = TimersOf(m_pApplication))
            pTimers->RemoveTimer(this);
    }
    catch (...)
    {
    }
    m_pCommonFactory.reset();
    m_aFactories.clear();
    {
        std::lock_guard lock(m_listLock);
        m_aDocuments.clear();
    }
    m_byHost.clear();
}

void CSynxDocumentManager::Init(QM::SDK::IApplication* pApplication)
{
    m_pApplication = pApplication;
    auto pCSS = std::make_shared<CCSSSynxDocFactory>(m_pComponent);
    auto pJS = std::make_shared<CJSSynxDocFactory>(m_pComponent);
    auto pHtml = std::make_shared<CHtmlSynxDocFactory>(m_pComponent, pJS.get(), pCSS.get());
    auto pPhp = std::make_shared<CPhpSynxDocFactory>(m_pComponent, pHtml.get());
    m_aFactories = {std::make_shared<CSCSSSynxDocFactory>(m_pComponent),
                    std::make_shared<CLESSSynxDocFactory>(m_pComponent),
                    pPhp,
                    pJS,
                    pCSS,
                    pHtml,
                    std::make_shared<CXmlSynxDocFactory>(m_pComponent, pApplication)};
    if (pApplication)
    {
        pApplication->sigDocumentReady.connect(boost::bind(&CSynxDocumentManager::OnDocumentReady, this,
                                                           boost::placeholders::_1, boost::placeholders::_2));
        try
        {
            pApplication->GetMainFrame()->sigMainFrameCreated.connect(
                boost::bind(&CSynxDocumentManager::OnFrameCreated, this, boost::placeholders::_1));
        }
        catch (const QM::Base::CAccessViolation&)
        {
            // A host without a frame (a tool, a test) has no colour scheme to change.
        }
    }
    m_pCommonFactory = std::make_unique<CCommonSynxDocFactory>(pApplication);
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::NewDocument(const std::wstring& sFileName)
{
    if (sFileName.empty())
        return std::make_shared<CSynxDocument>(m_pApplication);
    return std::make_shared<CSynxDocument>(sFileName, m_pApplication);
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::FindOpen(QM::SDK::IDocument* pHost) const
{
    // A document is attached to its host once, when it is registered, and later only loses it;
    // so the host's own entries hold every document that can still answer for it (one taken
    // off the list leaves them then, see Unlist).
    const auto it = m_byHost.find(pHost);
    if (it == m_byHost.end())
        return nullptr;
    std::shared_ptr<ISynxDocument> pFound;
    std::erase_if(it->second,
                  [&](const std::weak_ptr<ISynxDocument>& pWeak)
                  {
                      const std::shared_ptr<ISynxDocument> pDocument = pWeak.lock();
                      if (!pDocument || pDocument->GetDocument() != pHost)
                          return true;
                      if (!pFound)
                          pFound = pDocument;
                      return false;
                  });
    if (it->second.empty())
        m_byHost.erase(it);
    return pFound;
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::GetDocument(QM::SDK::IDocument* pHost)
{
    if (!pHost)
        throw QM::Base::CCriticalError(L"There is no opened document", 177, kSource);
    if (auto pDocument = FindOpen(pHost))
        return pDocument;
    std::wstring sName = pHost->GetPathName();
    if (sName.empty())
        sName = pHost->GetTitle();
    throw QM::Base::CCriticalError(L"There is no opened document " + sName, 183, kSource);
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::FindByName(const std::wstring& sName) const
{
    // The code model's parse threads look files up here while the user-interface thread lists
    // and unlists documents.
    std::lock_guard lock(m_listLock);
    if (!sName.empty())
        for (const auto& pDocument : m_aDocuments)
            if (pDocument->GetFileName() == sName)
                return pDocument;
    return nullptr;
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::GetDocumentByName(const std::wstring& sName)
{
    if (auto pDocument = FindByName(sName))
        return pDocument;
    throw QM::Base::CCriticalError(L"There is no opened document " + sName, 170, kSource);
}

void CSynxDocumentManager::Register(const std::shared_ptr<ISynxDocument>& pDocument, QM::SDK::IDocument* pHost)
{
    {
        std::lock_guard lock(m_listLock);
        m_aDocuments.push_back(pDocument);
    }
    m_byHost[pHost].push_back(pDocument);
    pDocument->sigClosing.connect(
        boost::bind(&CSynxDocumentManager::OnDocumentClosing, this, boost::placeholders::_1));
    pDocument->Attach(pHost);
    sigDocumentCreated(pDocument);
    pDocument->InitComponents();
    sigDocumentInitialized(pDocument);
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::OpenDocument(QM::SDK::IDocument* pHost)
{
    QM::Base::CheckAlive(QM::Base::IsAlive(pHost), 233, kSource);
    // One parser document per host: a second one would write into the same buffer.
    if (auto pOpen = FindOpen(pHost))
        return pOpen;
    auto pDocument = NewDocument();
    bool bTaken = false;
    for (const auto& pFactory : m_aFactories)
        if ((bTaken = pFactory->SetupDocument(pDocument, pHost, false)))
            break;
    if (!bTaken)
        return nullptr;
    for (const auto& pFactory : m_aFactories)
        pFactory->OnDocumentOpened(pDocument, pHost);
    Register(pDocument, pHost);
    if (auto* pSynx = dynamic_cast<CSynxDocument*>(pDocument.get()))
        pSynx->StartTimer();
    return pDocument;
}

void CSynxDocumentManager::OpenDocumentWith(QM::SDK::IDocument* pHost, std::shared_ptr<ISynxDocumentFactory> pFactory)
{
    if (!pFactory)
        return;
    auto pDocument = NewDocument();
    if (!pFactory->SetupDocument(pDocument, pHost, true))
        return;
    Register(pDocument, pHost);
    pDocument->Parse(true);
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::GetFileDocument(const std::wstring& sPath,
                                                                     ICodeStructureTrees* pCodeStructure)
{
    if (auto pOpen = FindByName(sPath))
        return pOpen;
    // A file that cannot be read is a file with no text.
    std::string bytes;
    try
    {
        bytes = Win::ReadWholeFile(sPath);
    }
    catch (const std::exception&)
    {
    }
    return MakeFileDocument(sPath, std::move(bytes), pCodeStructure);
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::GetFileDocumentFromBytes(const std::wstring& sPath,
                                                                              std::string bytes,
                                                                              ICodeStructureTrees* pCodeStructure)
{
    if (auto pOpen = FindByName(sPath))
        return pOpen;
    return MakeFileDocument(sPath, std::move(bytes), pCodeStructure);
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::MakeFileDocument(const std::wstring& sPath, std::string bytes,
                                                                      ICodeStructureTrees* pCodeStructure)
{
    // Files no factory takes (images, fonts in a project's tree) are not decoded whole.
    if (!MayTakeFile(sPath, bytes))
        return nullptr;
    auto pDocument = NewDocument(sPath);
    auto pReader = std::make_shared<CSimpleReader>();
    try
    {
        pReader->SetText(DecodeBytes(bytes));
    }
    catch (const std::exception&)
    {
    }
    bytes = {};
    bool bTaken = false;
    for (const auto& pFactory : m_aFactories)
        if ((bTaken = pFactory->SetupFileDocument(pDocument, sPath, pReader, pCodeStructure)))
            break;
    if (!bTaken)
        return nullptr;
    for (const auto& pFactory : m_aFactories)
        pFactory->OnFileDocumentOpened(pDocument, sPath, pReader);
    if (Win::IsUIThread())
    {
        sigDocumentCreated(pDocument);
        pDocument->InitComponents();
        sigDocumentInitialized(pDocument);
        pDocument->Parse(true);
        return pDocument;
    }
    // A parse thread's file: the listeners live on the user-interface thread, so they hear of
    // it there, once the document has been parsed on the worker; a listener that connects to
    // the document's parts never hears them from the worker's parse.
    pDocument->InitComponents();
    // Its parsers are let go of after this one parse: they keep no store for re-parses. (Looked
    // up once for both steps: a name and a list for each of a run's thousands of files.)
    static const std::wstring sParserName = L"IParser";
    const auto aParsers = pDocument->GetComponents(sParserName);
    for (const auto& pComponent : aParsers)
        if (auto* pParser = dynamic_cast<CParserBase*>(pComponent.get()))
            pParser->ParseOnce();
    pDocument->Parse(true);
    // The trees have the file's members now: its regions and the language parser that made
    // them go back to the worker's next file at once, not when the document's notices have
    // been heard and it ends.
    for (const auto& pComponent : aParsers)
        if (auto* pParser = dynamic_cast<CParserBase*>(pComponent.get()))
            pParser->ReleaseImpl();
    // Gathered with the notices of the thread's next files when it is one of several parsing a
    // run of them.
    Win::PostToUIThreadGathered(
        [pSelf = m_pSelf, pDocument]
        {
            if (CSynxDocumentManager* pManager = *pSelf)
            {
                pManager->sigDocumentCreated(pDocument);
                pManager->sigDocumentInitialized(pDocument);
            }
        });
    return pDocument;
}

std::wstring CSynxDocumentManager::DecodeFile(const std::wstring& sPath)
{
    return DecodeBytes(Win::ReadWholeFile(sPath));
}

bool CSynxDocumentManager::MayTakeFile(const std::wstring& sPath, const std::string& bytes)
{
    auto pFirstLine = std::make_shared<CSimpleReader>();
    if (m_pApplication && m_pApplication->GetEncoding())
    {
        // The program's encoding component may read the bytes in another code page or as UTF-16:
        // the first line is the start of what it makes of the bytes up to the first line break
        // and the byte after it (a UTF-16 break is two bytes).
        const std::string_view head = FirstLineOf(bytes);
        try
        {
            std::wstring sHead = DecodeBytes(std::string(bytes.data(), std::min(bytes.size(), head.size() + 1)));
            CFileType::CutUntested(sHead);
            pFirstLine->SetText(std::move(sHead));
        }
        catch (const std::exception&)
        {
            return true;
        }
    }
    else
    {
        // The bytes up to the first line break (no UTF-8 sequence holds a CR or an LF) decode as
        // the whole text's start does.
        std::wstring sHead = UnixLineBreaks(Win::FromUtf8(FirstLineOf(bytes)));
        CFileType::CutUntested(sHead);
        pFirstLine->SetText(std::move(sHead));
    }
    // A factory of another kind may take any file, unless it takes none.
    return std::any_of(m_aFactories.begin(), m_aFactories.end(),
                       [&](const auto& pFactory)
                       {
                           if (!pFactory->TakesFileDocuments())
                               return false;
                           auto* pLanguage = dynamic_cast<CLanguageSynxDocFactory*>(pFactory.get());
                           return !pLanguage || pLanguage->MayTakeFile(sPath, pFirstLine);
                       });
}

std::wstring CSynxDocumentManager::DecodeBytes(const std::string& bytes)
{
    QM::Encoding::IEncoding* pEncoding = m_pApplication ? m_pApplication->GetEncoding() : nullptr;
    if (!pEncoding)
    {
        // A CR character comes only from a CR byte: the bytes, a quarter of the characters'
        // size, tell whether there is one to change.
        std::wstring sText = Win::FromUtf8(bytes);
        if (bytes.find('\r') == std::string::npos)
            return sText;
        return UnixLineBreaks(std::move(sText));
    }
    const QM::Encoding::IEnc::StringBuffer buffer(bytes);
    return UnixLineBreaks(pEncoding->DetectEncoding(buffer)->Decode(buffer));
}

std::wstring CSynxDocumentManager::ReadFileText(const std::wstring& sPath)
{
    try
    {
        return DecodeFile(sPath);
    }
    catch (const std::exception&)
    {
        return {};
    }
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::CreateFileDocument(const std::wstring& sPath)
{
    try
    {
        auto pReader = std::make_shared<CSimpleReader>();
        pReader->SetText(DecodeFile(sPath));
        return CreateReaderDocument(pReader, sPath);
    }
    catch (const std::exception& e)
    {
        QM::Log::CExceptionWriter(__FILE__, __LINE__, "No parser document for " + Win::ToUtf8(sPath) + ": " + e.what());
        return nullptr;
    }
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::CreateReaderDocument(std::shared_ptr<IReader> pReader,
                                                                          const std::wstring& sName)
{
    auto pDocument = NewDocument();
    for (const auto& pFactory : m_aFactories)
        if (pFactory->SetupReaderDocument(pDocument, pReader, sName, false))
        {
            pDocument->InitComponents();
            return pDocument;
        }
    return nullptr;
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::CreateThrough(const std::wstring& sFactoryName,
                                                                   const TFactorySetup& fnSetup)
{
    std::shared_ptr<ISynxDocumentFactory> pFactory = FindFactory(sFactoryName);
    if (!pFactory)
        return nullptr;
    auto pDocument = NewDocument();
    // A factory may refuse even a forced text (a plug-in's): the caller hears of it.
    if (!fnSetup(*pFactory, pDocument))
        return nullptr;
    pDocument->InitComponents();
    return pDocument;
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::CreateReaderDocumentWith(std::shared_ptr<IReader> pReader,
                                                                              const std::wstring& sName,
                                                                              const std::wstring& sFactoryName)
{
    return CreateThrough(sFactoryName, [&](ISynxDocumentFactory& factory, const std::shared_ptr<ISynxDocument>& p)
                         { return factory.SetupReaderDocument(p, pReader, sName, true); });
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::CreateReaderCheckDocument(std::shared_ptr<IReader> pReader,
                                                                               const std::wstring& sName,
                                                                               const std::wstring& sFactoryName)
{
    return CreateThrough(sFactoryName, [&](ISynxDocumentFactory& factory, const std::shared_ptr<ISynxDocument>& p)
                         { return factory.SetupReaderCheckDocument(p, pReader, sName); });
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::CreateLanguageDocument(std::shared_ptr<IReader> pReader,
                                                                            const std::wstring& sLanguage)
{
    return CreateTextDocument(pReader, sLanguage, &ISynxDocumentFactory::SetupLanguageDocument);
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::CreateFormatDocument(std::shared_ptr<IReader> pReader,
                                                                          const std::wstring& sLanguage)
{
    return CreateTextDocument(pReader, sLanguage, &ISynxDocumentFactory::SetupFormatDocument);
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::CreateCheckDocument(const std::wstring& sPath)
{
    auto pReader = std::make_shared<CSimpleReader>();
    pReader->SetText(DecodeFile(sPath));
    auto pDocument = NewDocument();
    for (const auto& pFactory : m_aFactories)
        if (pFactory->SetupCheckDocument(pDocument, sPath, pReader))
        {
            pDocument->InitComponents();
            return pDocument;
        }
    return nullptr;
}

std::shared_ptr<ISynxDocument> CSynxDocumentManager::CreateTextDocument(const std::shared_ptr<IReader>& pReader,
                                                                        const std::wstring& sLanguage,
                                                                        TTextSetup fnSetup)
{
    auto pDocument = NewDocument();
    for (const auto& pFactory : m_aFactories)
        if (((*pFactory).*fnSetup)(pDocument, pReader, sLanguage))
        {
            pDocument->InitComponents();
            return pDocument;
        }
    return nullptr;
}

std::shared_ptr<ISynxDocumentFactory> CSynxDocumentManager::FindFactory(const std::wstring& sName)
{
    for (const auto& pFactory : m_aFactories)
        if (pFactory->GetFactoryName() == sName)
            return pFactory;
    return nullptr;
}

void CSynxDocumentManager::CloseDocument(QM::SDK::IDocument* pHost)
{
    if (std::shared_ptr<ISynxDocument> pDocument = FindOpen(pHost))
    {
        Unlist(pDocument.get());
        pDocument->Close();
    }
}

void CSynxDocumentManager::AddFactory(std::shared_ptr<ISynxDocumentFactory> pFactory)
{
    m_aFactories.push_back(std::move(pFactory));
}

void CSynxDocumentManager::AddCommonComponents(std::shared_ptr<ISynxDocument> pDocument)
{
    QM_CHECK(m_pCommonFactory);
    m_pCommonFactory->AddCommonComponents(pDocument);
}

void CSynxDocumentManager::OnDocumentReady(QM::SDK::IDocument* pHost, int)
{
    if (!dynamic_cast<QM::SDK::IStandartDocument*>(pHost))
        return;
    // A document that cannot be coloured still opens: the failure is logged, not passed on.
    try
    {
        OpenDocument(pHost);
    }
    catch (const std::exception& e)
    {
        QM::Log::CExceptionWriter(__FILE__, __LINE__,
                                  "No parser document for " + Win::ToUtf8(pHost->GetPathName()) + ": " + e.what());
    }
}

void CSynxDocumentManager::OnDocumentClosing(ISynxDocument* pDocument)
{
    Unlist(pDocument);
}

void CSynxDocumentManager::Unlist(ISynxDocument* pDocument)
{
    const auto it = std::find_if(m_aDocuments.begin(), m_aDocuments.end(),
                                 [pDocument](const auto& pListed) { return pListed.get() == pDocument; });
    if (it == m_aDocuments.end())
        return;
    const auto Unhost = [pDocument](std::vector<std::weak_ptr<ISynxDocument>>& aListed)
    {
        std::erase_if(aListed, [pDocument](const std::weak_ptr<ISynxDocument>& pWeak)
                      { return pWeak.expired() || pWeak.lock().get() == pDocument; });
        return aListed.empty();
    };
    if (QM::SDK::IDocument* pHost = pDocument->GetDocument())
    {
        if (const auto entry = m_byHost.find(pHost); entry != m_byHost.end() && Unhost(entry->second))
            m_byHost.erase(entry);
    }
    else
        // A host that closes detaches its document before the document tells of its close: the
        // entry is found by the document. Left, it would keep the closed document's block (its
        // references are weak) and the host's entry for the program's life.
        for (auto entry = m_byHost.begin(); entry != m_byHost.end();)
            entry = Unhost(entry->second) ? m_byHost.erase(entry) : std::next(entry);
    std::lock_guard lock(m_listLock);
    m_aDocuments.erase(it);
}

void CSynxDocumentManager::OnFrameCreated(QM::SDK::IMainFrame*)
{
    if (m_pComponent)
        m_pComponent->sigColorsChanged.connect(boost::bind(&CSynxDocumentManager::StartTimer, this));
}

void CSynxDocumentManager::StartTimer()
{
    if (QM::Base::ITimerController* pTimers = TimersOf(m_pApplication))
        pTimers->AddTimer(this);
}

void CSynxDocumentManager::OnTimer()
{
    if (QM::Base::ITimerController* pTimers = TimersOf(m_pApplication))
        pTimers->RemoveTimer(this);
    // A copy: a document that closes while another is parsed leaves the list.
    const std::vector<std::shared_ptr<ISynxDocument>> aDocuments = m_aDocuments;
    for (const auto& pDocument : aDocuments)
        pDocument->Parse(true);
}

std::function<void(ISynxDocument*)> CSynxDocumentManager::GetCacheDoneHandler()
{
    std::weak_ptr<CSynxDocumentManager*> pWeak = m_pSelf;
    return [pWeak](ISynxDocument* pDocument)
    {
        if (auto pSelf = pWeak.lock(); pSelf && *pSelf)
            (*pSelf)->OnCacheDone(pDocument);
    };
}

void CSynxDocumentManager::OnCacheDone(ISynxDocument* pDocument)
{
    for (const auto& pOpen : m_aDocuments)
        if (pOpen.get() == pDocument)
        {
            try
            {
                pDocument->sigParsed(pDocument);
            }
            catch (...)
            {
                // A listener's failure does not reach the parser's worker hand-over.
            }
            return;
        }
}

} // namespace QM::SyntaxParser
