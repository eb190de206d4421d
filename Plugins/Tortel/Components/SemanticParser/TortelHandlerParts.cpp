#include "Plugins/Tortel/Components/SemanticParser/TortelHandlerParts.h"

#include "Interface/Base/Exception.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/pluginkit/WordReplace.h"
#include "Plugins/Tortel/TortelLookups.h"

#include <algorithm>

STortelHandlerParts TakeTortelHandlerParts(QM::SDK::IApplication* pApp, QM::SyntaxParser::ISynxDocument* pDocument,
                                           int nLine, const char* szFile)
{
    STortelHandlerParts parts;
    QM::SyntaxParser::ICodeStructure* pModel = TortelParserOf(pApp)->GetCodeStructure();
    parts.pMembers = pModel ? pModel->GetMembersGetter() : nullptr;
    if (pDocument)
    {
        parts.pReader = std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(pDocument->GetComponent(L"IReader"));
        if (!parts.pReader)
            throw QM::Base::CCriticalError(L"Can't find component IReader", __LINE__, __FILE__);
        for (const auto& pParser : pDocument->GetSemanticParsers())
            if (pParser && pParser->GetLanguage() == L"PHP")
                parts.pPhp = pParser;
    }
    if (!parts.pPhp)
        throw QM::Base::CCriticalError(L"Error! No Php Synx!!!", nLine, szFile);
    return parts;
}

std::wstring TortelTextBefore(QM::SyntaxParser::IReader& reader, int nFirst, int x, int y)
{
    if (x < 0 || y < 0)
        return {};
    try
    {
        return reader.GetTextRange(0, std::max(0, std::min(nFirst, y)), x, y);
    }
    catch (const QM::Base::CException&)
    {
        return {};
    }
}

bool IsTortelDelimiter(wchar_t ch)
{
    return ch == L'\x1' || QM::PluginKit::IsEditorDelimiter(ch);
}
