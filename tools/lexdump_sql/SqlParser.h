#pragma once
// The MySQL plug-in's SQL lexer in a language parser without a worker, as the base parser
// constructor builds one around a plug-in's states system: for lexdump, the benches and the
// lexer tests, which drive the parser library's parser directly.

#include "Lib/helpers/PathHelpers.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/Parser/SQLStates.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLRegions.h"
#include "Synx/Parser/ParserImpl.h"

#include <string>

namespace DbDesk::Tools
{

// The nine regions the tools' lexers share.
inline CSQLRegionKeeper& SqlRegions()
{
    static CSQLRegionKeeper s_regions;
    return s_regions;
}

// The keyword file beside the running program.
inline std::wstring ProgramKeywords()
{
    return CSQLStatesSystem::KeywordFileIn(::GetModuleFolder());
}

class CSqlParser : public QM::SyntaxParser::CParserImpl
{
public:
    explicit CSqlParser(const std::wstring& sKeywords = ProgramKeywords())
        : CSqlParser(new CSQLStatesSystem(&SqlRegions(), sKeywords))
    {
    }
    CSQLStatesSystem* m_pSql;

private:
    explicit CSqlParser(CSQLStatesSystem* pSystem) : CParserImpl(pSystem, false), m_pSql(pSystem)
    {
        pSystem->SetRegionMaker(GetRegionMaker());
    }
};

} // namespace DbDesk::Tools
