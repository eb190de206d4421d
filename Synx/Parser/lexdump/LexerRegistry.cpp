#include "Synx/Parser/lexdump/LexerRegistry.h"

#include <algorithm>

namespace QM::SyntaxParser::LexDump
{

namespace
{

// Built on first use: registrations run during static initialisation, in no set order.
std::vector<SLexer>& Registry()
{
    static std::vector<SLexer> s_aLexers;
    return s_aLexers;
}

} // namespace

const std::vector<SLexer>& GetLexers()
{
    return Registry();
}

const SLexer* FindLexer(const std::string& sName)
{
    for (const SLexer& lexer : Registry())
        if (lexer.m_sName == sName)
            return &lexer;
    return nullptr;
}

CLexerRegistration::CLexerRegistration(std::string sName, std::string sDescription, FMakeParser fnMake)
{
    std::vector<SLexer>& aLexers = Registry();
    SLexer lexer{std::move(sName), std::move(sDescription), std::move(fnMake)};
    const auto it = std::upper_bound(aLexers.begin(), aLexers.end(), lexer,
                                     [](const SLexer& a, const SLexer& b) { return a.m_sName < b.m_sName; });
    aLexers.insert(it, std::move(lexer));
}

} // namespace QM::SyntaxParser::LexDump
