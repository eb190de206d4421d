// Every parser document gets the real completion manager, and the factories register their
// completion handlers with it in the order they set the document up: the file-path handler
// first, then the languages the document holds; the doc-comment handler, asked before all the
// others, stands first. Until the languages' handlers come, the ones
// registered stand in for them: they are found by name and never asked for a list.
#include "tests/integration/synx/factories/FactoryKit.h"

#include "Interface/SyntaxParser/IACManager.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace FactoryKit;

using ACHandlersTest = CFactoryFixture;

TEST_F(ACHandlersTest, TheFactoriesRegisterTheirHandlersWithTheRealManagerInOrder)
{
    struct SCase
    {
        const wchar_t* szFile;
        const char* szText;
        TNames handlers;
    };
    const SCase aCases[] = {
        {L"page.php", "<?php echo 1;\n",
         {L"CPhpDocSemanticACHandler", L"CFilePathACHandler", L"CCSSSemanticACHandler", L"CJSSemanticACHandler",
          L"CHtmlSemanticACHandler", L"CPhpSemanticACHandler"}},
        {L"page.html", "<p>x</p>\n",
         {L"CFilePathACHandler", L"CCSSSemanticACHandler", L"CJSSemanticACHandler", L"CHtmlSemanticACHandler"}},
        {L"app.js", "var a;\n", {L"CFilePathACHandler", L"CJSSemanticACHandler"}},
        {L"site.css", "p {}\n", {L"CFilePathACHandler", L"CCSSSemanticACHandler"}},
        {L"site.scss", "p {}\n", {L"CFilePathACHandler", L"CSCSSSemanticACHandler"}},
        {L"data.xml", "<a/>\n", {L"CFilePathACHandler", L"CXmlSemanticACHandler"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.szFile));
        CQuillmereDoc* pHost = Open(c.szFile, c.szText);
        ASSERT_NE(pHost, nullptr);
        std::shared_ptr<ISynxDocument> pDocument = m_pManager->OpenDocument(pHost);
        ASSERT_NE(pDocument, nullptr);
        auto pManager = std::dynamic_pointer_cast<CACManager>(pDocument->GetComponent(L"IACManager"));
        ASSERT_NE(pManager, nullptr);
        TNames aNames;
        for (const std::shared_ptr<IACHandler>& pHandler : pManager->GetHandlers())
            aNames.push_back(pHandler->GetName());
        EXPECT_EQ(aNames, c.handlers);
        for (const std::wstring& sName : c.handlers)
            EXPECT_EQ(pManager->FindHandler(sName)->GetName(), sName);
        EXPECT_TRUE(pManager->GetItems({0, 0}).empty());
        // "<" opens a list where markup is completed.
        wchar_t ch = L'<';
        const bool bMarkup = std::find(c.handlers.begin(), c.handlers.end(), L"CHtmlSemanticACHandler") != c.handlers.end();
        EXPECT_EQ(pManager->IsTriggerChar(ch), bMarkup);
    }
}
