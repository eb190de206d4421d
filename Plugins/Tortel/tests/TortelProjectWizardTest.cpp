// The "Empty Tortel Site" type as the plug-in builds it: its three pages and their controls, the
// security values each opening proposes (uniform, never repeated, never empty), and Finish's
// checks of the answers in their order, its question over an emptied value and the creator's
// error as the wizard shows it.

#include "Plugins/Tortel/Components/Project/TortelProjectType.h"
#include "Lib/pluginkit/PluginException.h"
#include "Lib/pluginkit/tests/SiteApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/xml/XmlEscape.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace TortelProjectWizardTests
{

using Answers = std::vector<std::pair<std::wstring, std::wstring>>;

std::wstring ResultOf(const Answers& aAnswers)
{
    std::wstring s = L"<root>\n<page>\n";
    for (const auto& [sName, sValue] : aAnswers)
        s += L"<control name=\"" + QM::XML::EscapeXmlAttribute(sName) + L"\" value=\"" +
             QM::XML::EscapeXmlAttribute(sValue) + L"\" type=\"text\"/>\n";
    return s + L"</page>\n</root>";
}

// Pearson's statistic of the letters' counts against a uniform draw over the alphabet.
double ChiSquare(const std::map<wchar_t, long>& counts, std::size_t nAlphabet, long nTotal)
{
    const double dExpected = double(nTotal) / double(nAlphabet);
    double d = 0;
    for (const auto& [c, n] : counts)
        d += (double(n) - dExpected) * (double(n) - dExpected) / dExpected;
    return d + double(nAlphabet - counts.size()) * dExpected;
}

class TortelProjectWizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app.m_sProgramFolder = Win::FromUtf8(m_program.Path());
        m_type.Init(&m_app);
        ASSERT_TRUE(m_type.GetWizard().OnOpening());
    }
    Tortel::CTortelProjectWizard& Wizard() { return m_type.GetWizard(); }
    // Everything valid: a Finish that reaches the creator.
    static Answers Valid()
    {
        return {{L"usedb", L"-1"},
                {L"dbname", L"site"},
                {L"dbhost", L"localhost"},
                {L"dbusname", L"u"},
                {L"dbpass", L"p"},
                {L"salt", L"abcdefghijABCDEFGHIJ0123456789abcdefghij"},
                {L"cipherseed", L"12345678901234567890123456789"}};
    }
    static Answers With(Answers a, const std::wstring& sName, const std::wstring& sValue)
    {
        for (auto& [sKey, sOld] : a)
            if (sKey == sName)
                sOld = sValue;
        return a;
    }

    QM::Testing::CTempFolder m_program{"qm_ttwizard_program"};
    PluginKitTests::CSiteApplication m_app;
    Tortel::CTortelProjectType m_type;
    Win::CScriptedResponder m_responder;
};

// The type's texts and pictures; three pages, Security holding the proposed values in plain text
// inputs and the database name marked required; no base URL asked.
TEST_F(TortelProjectWizard, ShowsThreePagesWithTheProposedSecurityValues)
{
    EXPECT_EQ(m_type.GetName(), L"Empty Tortel Site");
    EXPECT_EQ(m_type.GetDescription(), L"Empty project based on Tortel 2.6.5 Framework");
    const std::wstring sPages = Wizard().BuildWizard(L"site", L"http://127.0.0.1/site/");
    std::vector<std::wstring> aPages;
    for (std::size_t n = sPages.find(L"<page "); n != std::wstring::npos; n = sPages.find(L"<page ", n + 1))
        aPages.push_back(sPages.substr(n, sPages.find(L'>', n) - n));
    ASSERT_EQ(aPages.size(), 3u) << Win::ToUtf8(sPages);
    EXPECT_NE(aPages[2].find(L"Security"), std::wstring::npos);
    const std::wstring& sSalt = Wizard().GetProposedSalt();
    EXPECT_NE(sPages.find(L"name=\"salt\" type=\"text\" value=\"" + sSalt + L"\""), std::wstring::npos) << Win::ToUtf8(sPages);
    EXPECT_NE(sPages.find(L"name=\"cipherseed\" type=\"text\" value=\"" + Wizard().GetProposedCipherSeed() + L"\""),
              std::wstring::npos);
    EXPECT_EQ(sPages.find(L"projecturl"), std::wstring::npos);
    EXPECT_NE(sPages.find(L"The name of the MySQL database where your Tortel data will be stored "), std::wstring::npos);
}

// 10,000 values of each kind: the right length and alphabet, no repeat, and the letters' counts
// pass a chi-square test at the 0.00001 % level (61 and 9 degrees of freedom: 136.7 and 50.2), so
// that a sound generator fails it about once in ten million runs, not once in a thousand; a byte
// taken modulo the alphabet's size (a bias of 4 % or more for some letters) still gives hundreds.
// Each opening proposes new values.
TEST_F(TortelProjectWizard, GeneratedValuesAreUniformAndNeverRepeat)
{
    struct SKind
    {
        std::wstring (*fnGenerate)(const QM::PluginKit::RandomBytesSource&);
        std::size_t nLength;
        std::wstring sAlphabet;
        double dLimit;
    };
    const std::wstring sDigits = L"0123456789";
    for (const SKind& kind : {SKind{&Tortel::CTortelProjectWizard::GenerateSalt, 40,
                                    L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz" + sDigits, 136.7},
                              SKind{&Tortel::CTortelProjectWizard::GenerateCipherSeed, 29, sDigits, 50.2}})
    {
        std::set<std::wstring> seen;
        std::map<wchar_t, long> counts;
        for (int n = 0; n < 10000; ++n)
        {
            const std::wstring s = kind.fnGenerate({});
            ASSERT_EQ(s.size(), kind.nLength);
            ASSERT_EQ(s.find_first_not_of(kind.sAlphabet), std::wstring::npos) << Win::ToUtf8(s);
            EXPECT_TRUE(seen.insert(s).second) << "a repeat";
            for (wchar_t c : s)
                ++counts[c];
        }
        EXPECT_LT(ChiSquare(counts, kind.sAlphabet.size(), long(10000 * kind.nLength)), kind.dLimit);
    }
    const std::wstring sFirst = Wizard().GetProposedSalt();
    const std::wstring sFirstSeed = Wizard().GetProposedCipherSeed();
    ASSERT_TRUE(Wizard().OnOpening());
    EXPECT_NE(Wizard().GetProposedSalt(), sFirst);
    EXPECT_NE(Wizard().GetProposedCipherSeed(), sFirstSeed);
}

// A failing random source ends the opening with its message and no value proposed.
TEST_F(TortelProjectWizard, AFailingRandomSourceEndsTheOpeningWithAMessage)
{
    Wizard().SetRandomSource([](void*, std::size_t)
                             { throw QM::PluginKit::CPluginException(L"no randomness", __LINE__, __FILE__); });
    m_responder.Push(Win::IDOK);
    EXPECT_FALSE(Wizard().OnOpening());
    ASSERT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_NE(m_responder.GetRequests()[0].sText.find(L"no randomness"), std::wstring::npos)
        << Win::ToUtf8(m_responder.GetRequests()[0].sText);
    EXPECT_TRUE(Wizard().GetProposedSalt().empty());
    EXPECT_TRUE(Wizard().GetProposedCipherSeed().empty());
}

// Finish's checks: a seed with a letter is refused whatever "Use Database" says; with the three
// database values emptied as well the messages come name, host, user name, seed; an emptied seed
// asks, and after No the run reaches the creator, whose error the wizard shows.
TEST_F(TortelProjectWizard, FinishChecksTheAnswersInOrderAndShowsTheCreatorsError)
{
    for (const wchar_t* pszUseDb : {L"-1", L"0"})
        EXPECT_EQ(Wizard().Validate(ResultOf(With(With(Valid(), L"usedb", pszUseDb), L"cipherseed", L"12a4"))),
                  L"CipherSeed must contain only numbers\n")
            << Win::ToUtf8(pszUseDb);
    Answers a = With(With(With(With(Valid(), L"dbname", L""), L"dbhost", L""), L"dbusname", L""), L"cipherseed", L"12a4");
    EXPECT_EQ(Wizard().Validate(ResultOf(a)), L"You must define database name\nYou must define database host\n"
                                              L"You must define user name\nCipherSeed must contain only numbers\n");
    EXPECT_TRUE(m_responder.GetRequests().empty());

    m_responder.Push(Win::IDNO);
    const std::wstring sError = Wizard().Validate(ResultOf(With(With(Valid(), L"usedb", L"0"), L"cipherseed", L"")));
    ASSERT_GE(m_responder.GetRequests().size(), 1u);
    EXPECT_EQ(m_responder.GetRequests()[0].sText,
              L"The cipher seed is empty: the release's published value would stay. Generate a new one?");
    EXPECT_EQ(sError.rfind(L"Cannot create Tortel project because error:\nCritical error: ", 0), 0u)
        << Win::ToUtf8(sError);
    EXPECT_EQ(Wizard().GetSiteAnswers().Extra(L"cipherseed"), L"") << "No keeps the release's value";

    const std::size_t nAsked = m_responder.GetRequests().size();
    m_responder.Push(Win::IDYES);
    Wizard().Validate(ResultOf(With(With(Valid(), L"usedb", L"0"), L"salt", L"")));
    const std::wstring sSalt = Wizard().GetSiteAnswers().Extra(L"salt");
    EXPECT_EQ(m_responder.GetRequests()[nAsked].sText,
              L"The security salt is empty: the release's published value would stay. Generate a new one?");
    EXPECT_EQ(sSalt.size(), 40u) << "Yes generates a new salt";
}

} // namespace TortelProjectWizardTests
