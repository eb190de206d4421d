#include "Synx/Components/SynxDocument/Factories/LanguageSynxDocFactory.h"

#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Synx/Components/CharBufferReader.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/ParserFile/FileType.h"
#include "Synx/Components/SynxDocument/Colorizer.h"
#include "Synx/Components/SynxDocument/Factories/Placeholders.h"
#include "Synx/Parser/ParserBase.h"
#include "Synx/Parser/ParserImpl.h"

namespace QM::SyntaxParser
{

CLanguageSynxDocFactory::CLanguageSynxDocFactory(CParserComponent* pComponent,
                                                 QM::SDK::IApplication* pApplication,
                                                 std::unique_ptr<CFileType> pFileType,
                                                 const wchar_t* szFormat, TParserMaker fnMake)
    : CCommonSynxDocFactory(pApplication), m_pComponent(pComponent), m_pFileType(std::move(pFileType)),
      m_szFormat(szFormat), m_fnMake(fnMake)
{
}

CLanguageSynxDocFactory::~CLanguageSynxDocFactory() = default;

bool CLanguageSynxDocFactory::SetupDocument(std::shared_ptr<ISynxDocument> pDocument,
                                            QM::SDK::IDocument* pHost, bool bForced)
{
    if (!Accepts(*m_pFileType, m_pComponent, pHost, bForced))
        return false;
    std::unique_ptr<CParserImpl> pImpl(m_fnMake(m_pComponent->GetDefRegions(), true));
    if (m_szFormat)
        AppendCodeFormat(pDocument, m_szFormat);
    AddCommonComponents(pDocument);
    SEditing editing;
    editing.pReader = std::make_shared<CCharBufferReader>(TextOf(pHost));
    editing.pParser = MakeParser(editing.pReader, pImpl.release(), pDocument, m_pComponent);
    editing.pColorizer = std::make_shared<CColorizer>(editing.pParser, TextOf(pHost));
    AddEditingParts(pDocument, editing);
    pDocument->SetFactoryName(GetFactoryName());
    return true;
}

bool CLanguageSynxDocFactory::AcceptsFile(const std::wstring& sPath, const std::shared_ptr<IReader>& pReader)
{
    return Accepts(*m_pFileType, m_pComponent, sPath, pReader);
}

std::shared_ptr<CParserBase>
CLanguageSynxDocFactory::TextParser(const std::shared_ptr<IReader>& pReader) const
{
    return MakeParser(pReader, m_fnMake(m_pComponent->GetDefRegions(), false), nullptr, m_pComponent);
}

} // namespace QM::SyntaxParser
