// The semantic consumers each language document gets from the real factories, in their order:
// for an edited document and for a file parsed without a view (no pair parsers: nothing shows
// its pairs). The parts whose classes are still to come stand in their places; the built ones
// are served by the document's parser in the same order.
#include "tests/integration/synx/factories/FactoryKit.h"

#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Synx/Parser/ParserBase.h"
#include "Synx/Parser/ParserImpl.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace FactoryKit;

namespace
{

// The classes of the composition: language parsers, bracket parsers and type parsers.
const std::set<std::wstring> kConsumers = {
    L"CPhpSemanticParser",        L"CPhpDocSemanticParser",     L"CPhpArraysSemanticParser",
    L"CPhpArrowSemanticParser",   L"CPhpBracketSemanticParser", L"CPhpVarTypeParser",
    L"CHtmlSemanticParser",       L"CXmlSemanticParser",        L"CXmlBracketSemanticParser",
    L"CCSSSemanticParser",        L"CCSSInlineSemanticParser",  L"CCSSBracketSemanticParser",
    L"CLESSSemanticParser",       L"CSCSSSemanticParser",       L"CJSSemanticParser",
    L"CJSBracketSemanticParser",  L"CJSVarTypeParser"};

std::wstring ClassName(const std::wstring& sDescribed)
{
    return sDescribed.substr(0, sDescribed.find(L' '));
}

// The document's semantic consumers in storage order, described as the factory kit does.
TNames Consumers(ISynxDocument& document)
{
    TNames aNames;
    for (const std::wstring& s : Components(document))
        if (kConsumers.count(ClassName(s)))
            aNames.push_back(s);
    return aNames;
}

// The parser's background consumers that are components of the document, in serving order.
TNames Served(ISynxDocument& document)
{
    auto pParser = std::dynamic_pointer_cast<CParserBase>(document.GetComponent(L"IParser"));
    TNames aNames;
    if (!pParser)
        return aNames;
    for (IStateRegionHandler* pHandler : pParser->GetImpl()->GetBackgroundConsumers())
        for (const auto& pComponent : dynamic_cast<CSynxDocument&>(document).GetAllComponents())
            if (dynamic_cast<IStateRegionHandler*>(pComponent.get()) == pHandler &&
                kConsumers.count(ClassName(ClassOf(pComponent.get()))))
                aNames.push_back(ClassOf(pComponent.get()));
    return aNames;
}

// The consumers built so far, in the order the parser serves them: the PHP semantic parser joins
// its parser when it is made, before the parts that join at the document's set-up.
TNames Built(const TNames& aConsumers)
{
    static const std::set<std::wstring> kBuilt = {L"CXmlSemanticParser", L"CPhpSemanticParser",
                                                  L"CPhpArrowSemanticParser", L"CPhpArraysSemanticParser",
                                                  L"CPhpDocSemanticParser", L"CCSSSemanticParser",
                                                  L"CCSSInlineSemanticParser", L"CLESSSemanticParser",
                                                  L"CSCSSSemanticParser", L"CJSSemanticParser",
                                                  L"CHtmlSemanticParser", L"CPhpVarTypeParser",
                                                  L"CJSVarTypeParser"};
    TNames aBuilt;
    for (const std::wstring& s : aConsumers)
        if (s.find(L"Bracket") != std::wstring::npos || kBuilt.count(ClassName(s)))
            aBuilt.push_back(s);
    const auto it = std::find(aBuilt.begin(), aBuilt.end(), L"CPhpSemanticParser");
    if (it != aBuilt.end())
        std::rotate(aBuilt.begin(), it, it + 1);
    return aBuilt;
}

const TNames kCssEdited = {L"CCSSInlineSemanticParser", L"CCSSSemanticParser", L"CCSSBracketSemanticParser CSS"};
const TNames kJsEdited = {L"CJSSemanticParser", L"CJSBracketSemanticParser JS", L"CJSVarTypeParser"};
// A script of its own adds its type parser before its pair parser.
const TNames kJsAlone = {L"CJSSemanticParser", L"CJSVarTypeParser", L"CJSBracketSemanticParser JS"};

using CompositionTest = CFactoryFixture;

TEST_F(CompositionTest, EachEditedDocumentGetsItsSemanticConsumersInOrder)
{
    struct SCase
    {
        const wchar_t* szFile;
        const char* szText;
        TNames aConsumers;
    } aCases[] = {
        {L"page.php", "<?php echo 1; ?>\n",
         [&]
         {
             TNames a = kCssEdited;
             a.insert(a.end(), kJsEdited.begin(), kJsEdited.end());
             a.insert(a.end(), {L"CHtmlSemanticParser", L"CXmlBracketSemanticParser HTML", L"CPhpSemanticParser",
                                L"CPhpArrowSemanticParser", L"CPhpArraysSemanticParser", L"CPhpDocSemanticParser",
                                L"CPhpBracketSemanticParser PHP", L"CPhpVarTypeParser"});
             return a;
         }()},
        {L"page.html", "<p>x</p>\n",
         [&]
         {
             TNames a = kCssEdited;
             a.insert(a.end(), kJsEdited.begin(), kJsEdited.end());
             a.insert(a.end(), {L"CHtmlSemanticParser", L"CXmlBracketSemanticParser HTML"});
             return a;
         }()},
        {L"data.xml", "<a/>\n", {L"CXmlSemanticParser", L"CXmlBracketSemanticParser XML"}},
        {L"site.css", "a {}\n", kCssEdited},
        {L"site.less", "a {}\n", {L"CLESSSemanticParser", L"CCSSBracketSemanticParser LESS"}},
        {L"site.scss", "a {}\n", {L"CSCSSSemanticParser", L"CCSSBracketSemanticParser SCSS"}},
        {L"app.js", "f();\n", kJsAlone},
    };
    // A style sheet of its own adds its inline parser after its language parser.
    aCases[3].aConsumers = {L"CCSSSemanticParser", L"CCSSInlineSemanticParser", L"CCSSBracketSemanticParser CSS"};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szFile));
        CQuillmereDoc* pHost = Open(c.szFile, c.szText);
        ASSERT_NE(pHost, nullptr);
        std::shared_ptr<ISynxDocument> pDocument = m_pManager->OpenDocument(pHost);
        ASSERT_NE(pDocument, nullptr);
        EXPECT_EQ(Consumers(*pDocument), c.aConsumers);
        EXPECT_EQ(Served(*pDocument), Built(c.aConsumers));
    }
}

TEST_F(CompositionTest, AFileParsedWithoutAViewGetsTheLanguageParsers)
{
    struct SCase
    {
        const wchar_t* szFile;
        const char* szText;
        TNames aConsumers;
    } aCases[] = {
        {L"lib.php", "<?php function f() {}\n",
         {L"CCSSSemanticParser", L"CJSSemanticParser", L"CHtmlSemanticParser", L"CPhpSemanticParser",
          L"CPhpDocSemanticParser"}},
        {L"lib.js", "function f() {}\n", {L"CJSSemanticParser"}},
        {L"lib.css", "a {}\n", {L"CCSSSemanticParser"}},
        {L"lib.less", "a {}\n", {L"CLESSSemanticParser"}},
        {L"lib.scss", "a {}\n", {L"CSCSSSemanticParser"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szFile));
        Win::WriteFileAtomic(File(c.szFile), c.szText);
        std::shared_ptr<ISynxDocument> pDocument = m_pManager->GetFileDocument(File(c.szFile), nullptr);
        ASSERT_NE(pDocument, nullptr);
        EXPECT_EQ(Consumers(*pDocument), c.aConsumers);
        EXPECT_EQ(Served(*pDocument), Built(c.aConsumers));
    }
}

} // namespace
