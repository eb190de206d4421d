#include "Plugins/MySQL/Components/SQLSemanticParser/SQLSynxDocFactory.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/Parser/SQLStates.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLDocACHandler.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLDocSemanticParser.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLKeysHolder.h"

#include <cwctype>

namespace DbDesk
{

using namespace QM::SyntaxParser;

CSQLSynxDocFactory::CSQLSynxDocFactory(QM::SDK::IApplication* pApplication, CSQLRegionKeeper* pRegions,
                                       CSQLKeysHolder* pKeys, CSQLACItemFactory* pItemFactory,
                                       IBaseParserConstructor* pConstructor)
    : CLanguageDocFactory(pApplication, pConstructor), m_pRegions(pRegions), m_pKeys(pKeys),
      m_pItemFactory(pItemFactory)
{
}

bool CSQLSynxDocFactory::IsSqlName(const std::wstring& sName)
{
    // "DUMP.SQL" is as much an SQL file as "dump.sql": the file types and the query window take
    // both.
    static constexpr wchar_t kEnding[] = L".sql";
    constexpr std::size_t n = 4;
    if (sName.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (wchar_t(std::towlower(wint_t(sName[sName.size() - n + i]))) != kEnding[i])
            return false;
    return true;
}

bool CSQLSynxDocFactory::SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost,
                                       bool bForced)
{
    auto* pText = dynamic_cast<QM::SDK::IStandartDocument*>(pHost);
    if (!pDocument || !pText)
        return false;
    if (!bForced && !IsSqlName(QM::PluginKit::DocumentName(pHost)))
        return false;
    const SDocumentParts parts =
        MakeDocumentParts(pDocument, pText, new CSQLStatesSystem(m_pRegions, m_pApplication));
    auto pStatements = std::make_shared<CSQLDocSemanticParser>(m_pRegions);
    // After the file-path completion the library's managers registered.
    auto pCompletion = std::dynamic_pointer_cast<IACManager>(pDocument->GetComponent(L"IACManager"));
    if (!pCompletion)
        throw QM::Base::CCriticalError(L"Can't find component IACManager", __LINE__, __FILE__);
    pCompletion->AddHandler(
        std::make_shared<CSQLDocACHandler>(pStatements.get(), m_pKeys->GetKeywords(), m_pItemFactory, parts.pReader));
    AddDocumentParts(*pDocument, parts);
    pDocument->AddComponent(pStatements);
    pDocument->SetFactoryName(GetFactoryName());
    return true;
}

bool CSQLSynxDocFactory::SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument,
                                               std::shared_ptr<IReader> pReader, const std::wstring& sLanguage)
{
    if (sLanguage != L"SQL" || !pDocument || !pReader)
        return false;
    EquipLanguageDocument(*pDocument, std::move(pReader), new CSQLStatesSystem(m_pRegions, m_pApplication));
    return true;
}

} // namespace DbDesk
