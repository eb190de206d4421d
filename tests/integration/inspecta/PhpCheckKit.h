#pragma once
// For the PHP statement checker's tests: texts checked in private documents of the real PHP
// factory, made as a document's check makes them, and PHP itself (php -n -l) as the judge of
// every case a table holds.

#include "tests/integration/inspecta/DocCheckHost.h"

#include "Inspecta/PhpChecker/PhpSyntaxParser.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/Reader.h"
#include "Win/Process.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace InspectaTest
{

using QM::Inspecta::CPhpSyntaxParser;
using QM::SyntaxParser::CSimpleReader;
using QM::SyntaxParser::ISynxDocument;

// Whether PHP 8.2 accepts the text.
inline bool PhpAccepts(const std::string& sText)
{
    Win::SProcessOptions options;
    options.aArgs = {L"php", L"-n", L"-l"};
    options.bPipeStdout = true;
    options.bPipeStderr = true;
    const Win::SProcessResult result = Win::RunProcess(options, sText, 60000);
    EXPECT_FALSE(result.bTimedOut);
    return result.nExitCode == 0;
}

// A private document of the PHP factory over a reader of its own, with a checker attached, as a
// document's check has them.
struct SPrivatePhp
{
    // bConcurrent: the statement parsers run on a thread of their own. bCheckDocument: the lean
    // document of a document's check, where they run with the markup and style parsers on the
    // thread those hear the regions on beside the lexer.
    explicit SPrivatePhp(QM::Inspecta::CCAErrorsManager* pErrors = nullptr, bool bConcurrent = false,
                         bool bCheckDocument = false)
    {
        pDocument = bCheckDocument ? Checks().GetDocuments()->CreateReaderCheckDocument(
                                         pReader, L"/tmp/qm-check.php", L"PHPSynxDocFactory")
                                   : Checks().GetDocuments()->CreateReaderDocumentWith(
                                         pReader, L"/tmp/qm-check.php", L"PHPSynxDocFactory");
        EXPECT_NE(pDocument, nullptr);
        pChecker = std::make_unique<CPhpSyntaxParser>(Checks().GetDefRegions(), pErrors);
        pChecker->SetConcurrent(bConcurrent);
        if (pDocument)
            pChecker->Init(pDocument.get(), bCheckDocument);
    }
    ~SPrivatePhp()
    {
        pChecker.reset();
        if (pDocument)
            pDocument->Close();
    }
    // "code line:column-line:column" of each finding, " warning" after those of another kind than 1.
    VS Check(const std::string& sText)
    {
        pReader->SetText(Win::FromUtf8(sText));
        pDocument->Parse(true);
        VS a = Texts(pChecker->GetErrors());
        for (std::size_t i = 0; i < a.size(); ++i)
            if (pChecker->GetErrors()[i].nKind != 1)
                a[i] += L" warning";
        return a;
    }

    std::shared_ptr<CSimpleReader> pReader = std::make_shared<CSimpleReader>();
    std::shared_ptr<ISynxDocument> pDocument;
    std::unique_ptr<CPhpSyntaxParser> pChecker;
};

struct SCase
{
    std::string sText;
    VS aFound;
};

class PhpCheckHost : public DocCheckHost
{
protected:
    // Each case to PHP, then to the checker.
    void ExpectCases(const std::vector<SCase>& aCases)
    {
        SPrivatePhp php;
        for (const SCase& c : aCases)
        {
            // Warnings are about text PHP accepts.
            const bool bErrors = std::any_of(c.aFound.begin(), c.aFound.end(),
                                             [](const std::wstring& s) { return !s.ends_with(L" warning"); });
            EXPECT_EQ(PhpAccepts(c.sText), !bErrors)
                << (bErrors ? "PHP accepts a text the table expects errors in:\n"
                            : "PHP rejects a text the table expects to pass:\n")
                << c.sText;
            EXPECT_EQ(php.Check(c.sText), c.aFound) << c.sText;
        }
    }
};

} // namespace InspectaTest
