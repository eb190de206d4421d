#include "Plugins/Strata/Yaml/YamlSynxDocFactory.h"

#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Plugins/Strata/Yaml/YamlFileType.h"
#include "Plugins/Strata/Yaml/YamlStates.h"

namespace Strata
{

using namespace QM::SyntaxParser;

bool CYamlSynxDocFactory::SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost,
                                        bool bForced)
{
    auto* pText = dynamic_cast<QM::SDK::IStandartDocument*>(pHost);
    if (!pDocument || !pText)
        return false;
    // The file type's own test: a "CONFIG.YML" it takes is coloured too.
    if (!bForced && !CYamlFileType::IsYamlName(QM::PluginKit::DocumentName(pHost)))
        return false;
    AddDocumentParts(*pDocument, MakeDocumentParts(pDocument, pText, new CYamlStatesSystem(m_pRegions, m_pApplication)));
    pDocument->SetFactoryName(GetFactoryName());
    return true;
}

bool CYamlSynxDocFactory::SetupLanguageDocument(std::shared_ptr<ISynxDocument> pDocument,
                                                std::shared_ptr<IReader> pReader, const std::wstring& sLanguage)
{
    if (sLanguage != L"YAML" || !pDocument || !pReader)
        return false;
    EquipLanguageDocument(*pDocument, std::move(pReader), new CYamlStatesSystem(m_pRegions, m_pApplication));
    return true;
}

} // namespace Strata
