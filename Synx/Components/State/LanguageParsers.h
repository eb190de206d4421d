#pragma once
// The language parsers: the common parser bound to one language by the states
// system it creates over its own region maker. The document factories pick one
// by the document's language; bBackground chooses the re-parse cache that
// serves background consumers on a worker thread (documents with an editor
// view) or at once (file documents, the formatter's preview).

#include "Synx/Parser/ParserImpl.h"

namespace QM::SyntaxParser
{

class CDefRegions;
class CCSSStatesSystem;
class CHtmlStatesSystem;
class CJSStatesSystem;
class CLESSStatesSystem;
class CSCSSStatesSystem;
class CXmlStatesSystem;
class CXmlPhpStatesSystem;

// TSystem(regions, region maker, args...). An error while the system is built
// (a region set or maker that is not alive, a broken keyword table) leaves the
// constructor: no parser is made.
template <class TSystem> class TLanguageParser : public CParserImpl
{
public:
    template <class... TArgs>
    TLanguageParser(CDefRegions* pRegions, bool bBackground, CCacher::FPost fnPost, TArgs... args);

    TSystem* GetLanguageSystem() const { return m_pLanguageSystem; }

private:
    TSystem* m_pLanguageSystem;
};

#define QM_LANGUAGE_PARSER(Name, System)                                                                     \
    class Name : public TLanguageParser<System>                                                              \
    {                                                                                                        \
    public:                                                                                                  \
        Name(CDefRegions* pRegions, bool bBackground, CCacher::FPost fnPost = {});                           \
    };

QM_LANGUAGE_PARSER(CCSSParser, CCSSStatesSystem)
QM_LANGUAGE_PARSER(CHtmlParser, CHtmlStatesSystem)
QM_LANGUAGE_PARSER(CJSParser, CJSStatesSystem)
QM_LANGUAGE_PARSER(CLESSParser, CLESSStatesSystem)
QM_LANGUAGE_PARSER(CSCSSParser, CSCSSStatesSystem)
// XML mode: no HTML variants of the attribute-equals and question-mark states.
QM_LANGUAGE_PARSER(CXmlParser, CXmlStatesSystem)
// PHP documents (markup with PHP, JavaScript and CSS); also the formatter's preview.
QM_LANGUAGE_PARSER(CXmlPhpParser, CXmlPhpStatesSystem)

#undef QM_LANGUAGE_PARSER

} // namespace QM::SyntaxParser
