#include "Synx/Components/State/LanguageParsers.h"

#include "Synx/Components/State/CSSStatesSystem.h"
#include "Synx/Components/State/HtmlStatesSystem.h"
#include "Synx/Components/State/JSStatesSystem.h"
#include "Synx/Components/State/LESSStatesSystem.h"
#include "Synx/Components/State/SCSSStatesSystem.h"
#include "Synx/Components/State/XmlPhpStatesSystem.h"
#include "Synx/Components/State/XmlStatesSystem.h"

namespace QM::SyntaxParser
{

template <class TSystem>
template <class... TArgs>
TLanguageParser<TSystem>::TLanguageParser(CDefRegions* pRegions, bool bBackground, CCacher::FPost fnPost,
                                          TArgs... args)
    : CParserImpl(bBackground, std::move(fnPost))
{
    m_pLanguageSystem = new TSystem(pRegions, GetRegionMaker(), args...);
    // The parser owns the system from here and gives it to its cache.
    SetStatesSystem(m_pLanguageSystem);
}

CCSSParser::CCSSParser(CDefRegions* pRegions, bool bBackground, CCacher::FPost fnPost)
    : TLanguageParser(pRegions, bBackground, std::move(fnPost))
{
}

CHtmlParser::CHtmlParser(CDefRegions* pRegions, bool bBackground, CCacher::FPost fnPost)
    : TLanguageParser(pRegions, bBackground, std::move(fnPost))
{
}

CJSParser::CJSParser(CDefRegions* pRegions, bool bBackground, CCacher::FPost fnPost)
    : TLanguageParser(pRegions, bBackground, std::move(fnPost))
{
}

CLESSParser::CLESSParser(CDefRegions* pRegions, bool bBackground, CCacher::FPost fnPost)
    : TLanguageParser(pRegions, bBackground, std::move(fnPost))
{
}

CSCSSParser::CSCSSParser(CDefRegions* pRegions, bool bBackground, CCacher::FPost fnPost)
    : TLanguageParser(pRegions, bBackground, std::move(fnPost))
{
}

CXmlParser::CXmlParser(CDefRegions* pRegions, bool bBackground, CCacher::FPost fnPost)
    : TLanguageParser(pRegions, bBackground, std::move(fnPost), false)
{
}

CXmlPhpParser::CXmlPhpParser(CDefRegions* pRegions, bool bBackground, CCacher::FPost fnPost)
    : TLanguageParser(pRegions, bBackground, std::move(fnPost))
{
}

} // namespace QM::SyntaxParser
