#include "Synx/Components/DefTables/PhpDefTables.h"

#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"

#include <algorithm>
#include <mutex>

namespace QM::SyntaxParser
{

CPhpKeywordsLoader::CPhpKeywordsLoader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory,
                                       CDefRegions* pRegions)
    : CElementTableReader(pApplication, pFactory, pRegions)
{
    if (!Read(L"php_keywords.xml", ShowTableError))
        return;
    ISynRegion* pKeyword = m_pRegions->m_pPhp->m_pBase->m_pKeyword;
    m_aItems.reserve(m_keywords.size());
    for (const std::wstring& sKeyword : m_keywords)
        m_aItems.push_back(m_pFactory->CreatePhpItem(pKeyword, sKeyword));
}

void CPhpKeywordsLoader::OnStart(const QM::XML::SXmlElement& element)
{
    if (element.m_sName == L"keyword")
        m_keywords.insert(element.GetAttribute(L"name"));
}

void CPhpKeywordsLoader::GetKeywords(CACItemList& aItems) const
{
    aItems.insert(aItems.end(), m_aItems.begin(), m_aItems.end());
}

CPhpDocCommandsLoader::CPhpDocCommandsLoader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory,
                                             CDefRegions* pRegions)
    : CNameListReader(pApplication, pFactory, pRegions, L"phpdoc_ac.xml", L"el")
{
}

void CPhpDocCommandsLoader::GetCommands(CACItemList& aItems) const
{
    AppendEntries(aItems, &IACItemFactory::CreatePhpItem, m_pRegions->m_pPhp->m_pComment->m_pDocContent);
}

CPhpDefinesKeeper::CPhpDefinesKeeper(IParserComponent* pComponent)
{
    if (ISynxDocumentManager* pManager = pComponent ? pComponent->GetSynxDocManager() : nullptr)
        m_created = pManager->sigDocumentCreated.connect(
            [this](std::shared_ptr<ISynxDocument> pDocument) { OnDocumentCreated(pDocument); });
}

CPhpDefinesKeeper::~CPhpDefinesKeeper() = default;

void CPhpDefinesKeeper::GetDefines(std::vector<std::wstring>& aNames)
{
    std::lock_guard lock(*this);
    for (const auto& [sDocument, names] : m_defines)
        aNames.insert(aNames.end(), names.begin(), names.end());
}

void CPhpDefinesKeeper::OnDocumentCreated(const std::shared_ptr<ISynxDocument>& pDocument)
{
    if (!pDocument)
        return;
    // The connections of documents since closed went with their signals.
    std::erase_if(m_aDocumentConnections, [](const boost::signals2::scoped_connection& c) { return !c.connected(); });
    for (const std::shared_ptr<ISemanticParserBase>& pParser : pDocument->GetSemanticParsers())
        if (pParser && pParser->GetLanguage() == L"PHP")
            m_aDocumentConnections.emplace_back(
                pDocument->sigParsed.connect([this](ISynxDocument* pParsed) { OnDocumentParsed(pParsed); }));
}

void CPhpDefinesKeeper::OnDocumentParsed(ISynxDocument*)
{
    // Which names a parse defines is not settled; the table keeps none until it is.
}

} // namespace QM::SyntaxParser
