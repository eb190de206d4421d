// The PHP statement checker over every PHP file of Debian's wordpress package, each checked in a
// private document of its own as the project check checks it, with PHP itself (php -n -l) as the
// judge: no error on a file PHP accepts; and a ';' taken out of files PHP accepts is found.

#include "tests/integration/inspecta/PhpCheckKit.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Interface/SyntaxParser/SynxErrors.h"
#include "Lib/testing/WordPressKit.h"

#include <atomic>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

namespace
{

using namespace InspectaTest;
using QM::SyntaxParser::SStateRegion;

// PHP's verdicts kept by the hash of the text in the build folder: a run asks PHP only for texts
// it has not judged yet.
class CVerdicts
{
public:
    CVerdicts()
    {
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec)
            m_path = exe.parent_path().parent_path() / "phpcheck-verdicts.txt";
        std::ifstream in(m_path);
        std::size_t nHash = 0;
        int nAccepted = 0;
        while (in >> nHash >> nAccepted)
            m_verdicts[nHash] = nAccepted != 0;
    }
    ~CVerdicts()
    {
        if (!m_bChanged || m_path.empty())
            return;
        const std::filesystem::path temp = m_path.string() + ".new";
        {
            std::ofstream out(temp);
            for (const auto& [nHash, bAccepted] : m_verdicts)
                out << nHash << ' ' << (bAccepted ? 1 : 0) << '\n';
        }
        std::error_code ec;
        std::filesystem::rename(temp, m_path, ec);
    }
    bool Accepts(const std::string& sText)
    {
        const std::size_t nHash = std::hash<std::string>()(sText) ^ (sText.size() * 0x9e3779b97f4a7c15ull);
        const auto it = m_verdicts.find(nHash);
        if (it != m_verdicts.end())
            return it->second;
        m_bChanged = true;
        return m_verdicts[nHash] = PhpAccepts(sText);
    }

private:
    std::filesystem::path m_path;
    std::map<std::size_t, bool> m_verdicts;
    bool m_bChanged = false;
};

struct SFile
{
    std::string sName;
    std::string sText;
};

std::vector<SFile> ReadCorpus(const std::filesystem::path& folder)
{
    std::vector<SFile> aFiles;
    for (const std::filesystem::path& path : QM::SyntaxParser::Testing::FilesEndingWith(folder, {".php"}))
    {
        std::ifstream in(path, std::ios::binary);
        std::string s((std::istreambuf_iterator<char>(in)), {});
        std::erase(s, '\r');
        aFiles.push_back({std::filesystem::relative(path, folder).string(), std::move(s)});
    }
    return aFiles;
}

std::string LineOf(const std::string& sText, int nLine)
{
    std::istringstream in(sText);
    std::string s;
    for (int i = 0; i <= nLine && std::getline(in, s); ++i)
    {
    }
    return s;
}

class PhpCheckCorpus : public PhpCheckHost
{
};

TEST_F(PhpCheckCorpus, NoErrorInAnyFilePhpAcceptsAndWarningsArePrinted)
{
    QM_NEED_WORDPRESS(folder);
    CVerdicts verdicts;
    const std::vector<SFile> aFiles = ReadCorpus(folder);
    ASSERT_GT(aFiles.size(), 500u);
    int nAccepted = 0;
    int nWarnings = 0;
    for (const SFile& file : aFiles)
    {
        const bool bAccepted = verdicts.Accepts(file.sText);
        SPrivatePhp php;
        php.Check(file.sText);
        if (!bAccepted)
        {
            std::cout << "PHP rejects " << file.sName << "; the checker found " << php.pChecker->GetErrors().size()
                      << " findings\n";
            continue;
        }
        ++nAccepted;
        for (const SCAError& e : php.pChecker->GetErrors())
        {
            const std::string sAt = file.sName + ":" + std::to_string(e.nStartLine + 1) + ":" +
                                    std::to_string(e.nStartColumn) + " code " + std::to_string(e.nCode);
            if (e.nKind == 1)
                ADD_FAILURE() << "an error in a file PHP accepts: " << sAt << " at \""
                              << LineOf(file.sText, e.nStartLine) << "\"";
            else
            {
                ++nWarnings;
                std::cout << "warning " << sAt << "\n";
            }
        }
    }
    std::cout << nAccepted << " of " << aFiles.size() << " files accepted by PHP; " << nWarnings
              << " warnings in them\n";
}

// A ';' that ends a statement taken out of a sample of the files: where PHP then rejects the file,
// the checker reports something on that line or the next one that holds code.
TEST_F(PhpCheckCorpus, AMissingSemicolonIsFoundInMostFiles)
{
    QM_NEED_WORDPRESS(folder);
    CVerdicts verdicts;
    std::vector<SFile> aFiles = ReadCorpus(folder);
    std::mt19937 random(152);
    std::shuffle(aFiles.begin(), aFiles.end(), random);
    int nTried = 0;
    int nFound = 0;
    for (const SFile& file : aFiles)
    {
        if (nTried == 200)
            break;
        if (!verdicts.Accepts(file.sText))
            continue;
        // The ';' regions of the file, as the lexer makes them.
        struct CSemicolons : QM::SyntaxParser::IStateRegionHandler
        {
            bool OnParseBegin(const QM::SyntaxParser::SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader>) override
            {
                return true;
            }
            void OnParseEnd() override {}
            void OnParseDone() override {}
            bool OnRegion(const SStateRegion& r) override
            {
                if (r.m_pRegion == pKind)
                    aAt.push_back(r.m_ptStart);
                return false;
            }
            std::wstring GetHandlerName() override { return L"semicolons"; }
            const QM::SyntaxParser::ISynRegion* pKind = nullptr;
            std::vector<QM::Base::CTextPoint> aAt;
        } semicolons;
        semicolons.pKind = Checks().GetDefRegions()->m_pPhp->m_pBase->m_pSemicolon;
        {
            SPrivatePhp php;
            auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(php.pDocument->GetComponent(L"IParser"));
            pParser->AddLiveConsumer(&semicolons);
            php.Check(file.sText);
            pParser->RemoveLiveConsumer(&semicolons);
        }
        if (semicolons.aAt.empty())
            continue;
        // Offsets of the lines (the text is ASCII where it matters; columns count characters of
        // the decoded text, and a line with other characters is passed over).
        std::vector<std::size_t> aLines{0};
        for (std::size_t i = 0; i < file.sText.size(); ++i)
            if (file.sText[i] == '\n')
                aLines.push_back(i + 1);
        for (int nAttempt = 0; nAttempt < 5; ++nAttempt)
        {
            const QM::Base::CTextPoint at = semicolons.aAt[random() % semicolons.aAt.size()];
            const std::size_t nOffset = aLines[std::size_t(at.y)] + std::size_t(at.x);
            const std::string sLine = LineOf(file.sText, at.y);
            if (std::any_of(sLine.begin(), sLine.end(), [](char c) { return (unsigned char)c >= 0x80; }) ||
                nOffset >= file.sText.size() || file.sText[nOffset] != ';')
                continue;
            std::string sBroken = file.sText;
            sBroken.erase(nOffset, 1);
            if (verdicts.Accepts(sBroken))
                continue;
            ++nTried;
            // The next line that holds code (not only white space or a comment).
            int nNext = at.y + 1;
            auto isCode = [&](int n)
            {
                const std::string s = LineOf(sBroken, n);
                const std::size_t nFirst = s.find_first_not_of(" \t");
                return nFirst != std::string::npos && s.compare(nFirst, 2, "//") != 0 &&
                       s.compare(nFirst, 2, "/*") != 0 && s[nFirst] != '*' && s[nFirst] != '#';
            };
            while (std::size_t(nNext) < aLines.size() && !isCode(nNext))
                ++nNext;
            SPrivatePhp php;
            php.Check(sBroken);
            const bool bFound = std::any_of(php.pChecker->GetErrors().begin(), php.pChecker->GetErrors().end(),
                                            [&](const SCAError& e)
                                            { return e.nStartLine == at.y || e.nStartLine == nNext; });
            nFound += bFound ? 1 : 0;
            if (!bFound)
                std::cout << "not found: " << file.sName << ":" << at.y + 1 << ": " << sLine << "\n";
            break;
        }
    }
    ASSERT_GT(nTried, 100);
    const double dShare = double(nFound) / nTried;
    std::cout << nFound << " of " << nTried << " missing ';' found (" << int(dShare * 100) << "%)\n";
    EXPECT_GE(dShare, 0.90);
}

// The statement parsers on a thread of their own, fed in batches while the lexer reads on, find
// what they find on the lexer's thread, in the same order: every file, and seeded breakages of
// them (characters taken out or put in, so that statements break anywhere, across batches too),
// one checker checking text after text; now and then a pass stopped part way (the batches still
// waiting are dropped) before the next one. So do they in a document check's lean document,
// beside its markup and style parsers.
TEST_F(PhpCheckCorpus, StatementsCheckedBesideTheLexerFindWhatOneThreadFinds)
{
    QM_NEED_WORDPRESS(folder);
    const std::vector<SFile> aFiles = ReadCorpus(folder);
    ASSERT_GT(aFiles.size(), 500u);
    SPrivatePhp alone;
    SPrivatePhp beside(nullptr, true);
    SPrivatePhp withSheets(nullptr, false, true);
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(beside.pDocument->GetComponent(L"IParser"));
    // Stops the pass it is armed for after that many regions.
    struct CStopper : QM::SyntaxParser::IStateRegionHandler
    {
        bool OnParseBegin(const QM::SyntaxParser::SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader>) override
        {
            return true;
        }
        void OnParseEnd() override {}
        void OnParseDone() override {}
        bool OnRegion(const SStateRegion&) override
        {
            if (nLeft > 0 && --nLeft == 0)
                bStop.store(true);
            return false;
        }
        std::wstring GetHandlerName() override { return L"stopper"; }
        std::atomic<bool> bStop{false};
        int nLeft = 0;
    } stopper;
    pParser->AddLiveConsumer(&stopper);
    pParser->SetStopFlag(&stopper.bStop);
    const std::string aPut[] = {";", "{", "}", "(", ")", "?>", "<?php ", "'", "$", "if (", " else ", "\n"};
    std::mt19937 random(1531);
    std::size_t nFindings = 0;
    int nStopped = 0;
    for (std::size_t i = 0; i < aFiles.size(); ++i)
    {
        std::string sText = aFiles[i].sText;
        if (i % 3 != 0 && !sText.empty())
            for (int n = 2 + int(random() % 6); n > 0; --n)
            {
                const std::size_t nAt = random() % sText.size();
                if (random() % 2)
                    sText.erase(nAt, 1 + random() % 3);
                else
                    sText.insert(nAt, aPut[random() % std::size(aPut)]);
            }
        if (i % 25 == 7)
        {
            // A pass stopped part way: its regions still waiting go, the next pass is whole.
            stopper.nLeft = 1 + int(random() % 6000);
            stopper.bStop.store(false);
            try
            {
                beside.Check(sText);
            }
            catch (const QM::SyntaxParser::CParseStopped&)
            {
                ++nStopped;
            }
            stopper.nLeft = 0;
            stopper.bStop.store(false);
        }
        SCOPED_TRACE(aFiles[i].sName);
        const VS aAlone = alone.Check(sText);
        ASSERT_EQ(beside.Check(sText), aAlone);
        ASSERT_EQ(beside.pChecker->GetErrors(), alone.pChecker->GetErrors());
        ASSERT_EQ(withSheets.Check(sText), aAlone);
        ASSERT_EQ(withSheets.pChecker->GetErrors(), alone.pChecker->GetErrors());
        nFindings += aAlone.size();
    }
    pParser->SetStopFlag(nullptr);
    pParser->RemoveLiveConsumer(&stopper);
    std::cout << nFindings << " findings in " << aFiles.size() << " texts, " << nStopped << " passes stopped\n";
    EXPECT_GT(nFindings, 400u);
    EXPECT_GT(nStopped, 8);
}

} // namespace
