#pragma once
// For the property tests of the code formatter: php-cli's tokenizer over pairs of texts, and
// formatting files once and twice.

#include "tests/integration/synx/cf/FormatterSupport.h"

#include "Lib/SynxBase/Reader.h"
#include "Synx/Components/Cf/CFStandardsStore.h"
#include "Lib/testing/WordPressKit.h"
#include "Win/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace CfTest
{

namespace fs = std::filesystem;

// Reads pairs of texts (each as its byte count on a line, then the bytes) and answers a line
// for each pair: "ok", or the first token that differs. White space tokens (inside PHP) are left
// out, and the white space inside comments and open tags does not count. Inline HTML and close
// tags must be the same to the byte: they are what the page outputs (a close tag takes the one
// line break after it).
inline const char* const kTokenScript = R"php(
function readText($in) {
    $line = fgets($in);
    if ($line === false) return null;
    $n = (int)$line; $s = '';
    while (strlen($s) < $n) { $part = fread($in, $n - strlen($s)); if ($part === '' || $part === false) break; $s .= $part; }
    return $s;
}
function tokens($s) {
    $out = [];
    $loose = [T_COMMENT, T_DOC_COMMENT, T_OPEN_TAG, T_OPEN_TAG_WITH_ECHO];
    foreach (token_get_all($s) as $t) {
        if (!is_array($t)) { $out[] = $t; continue; }
        if ($t[0] == T_WHITESPACE) continue;
        $text = $t[1];
        if (in_array($t[0], $loose))
            $text = preg_replace('/\s+/', '', $text);
        $out[] = token_name($t[0]) . ' ' . $text;
    }
    return $out;
}
$in = fopen('php://stdin', 'r');
while (($a = readText($in)) !== null) {
    $b = readText($in);
    $ta = tokens($a); $tb = tokens($b);
    $answer = 'ok';
    for ($i = 0, $n = max(count($ta), count($tb)); $i < $n; $i++) {
        if (($ta[$i] ?? null) !== ($tb[$i] ?? null)) {
            $answer = "token $i: " . json_encode($ta[$i] ?? '(end)') . ' became ' . json_encode($tb[$i] ?? '(end)');
            break;
        }
    }
    echo $answer, "\n";
}
)php";

inline std::wstring WithoutWhiteSpace(const std::wstring& s)
{
    std::wstring sOut;
    for (wchar_t c : s)
        if (!std::iswspace(c))
            sOut += c;
    return sOut;
}

class CFormatPropertiesFixture : public CFormatterFixture
{
protected:
    struct SPair
    {
        std::string sName;
        std::wstring sBefore;
        std::wstring sAfter;
    };

    // php-cli's tokenizer over every pair: one message per pair whose tokens differ.
    static std::vector<std::string> TokenDifferences(const std::vector<SPair>& aPairs)
    {
        std::string sInput;
        for (const SPair& pair : aPairs)
            for (const std::wstring* p : {&pair.sBefore, &pair.sAfter})
            {
                const std::string s = Win::ToUtf8(*p);
                sInput += std::to_string(s.size()) + "\n" + s;
            }
        Win::SProcessOptions options;
        options.aArgs = {L"php", L"-d", L"memory_limit=1G", L"-r", Win::FromUtf8(kTokenScript)};
        options.bPipeStdin = options.bPipeStdout = options.bPipeStderr = true;
        const Win::SProcessResult result = Win::RunProcess(options, sInput, 600000);
        std::vector<std::string> aMessages;
        if (result.nExitCode != 0)
        {
            aMessages.push_back("php-cli failed: " + result.sErr);
            return aMessages;
        }
        std::size_t nFrom = 0;
        for (const SPair& pair : aPairs)
        {
            const std::size_t nEnd = result.sOut.find('\n', nFrom);
            const std::string sLine =
                result.sOut.substr(nFrom, nEnd == std::string::npos ? std::string::npos : nEnd - nFrom);
            nFrom = nEnd == std::string::npos ? result.sOut.size() : nEnd + 1;
            if (sLine != "ok")
                aMessages.push_back(pair.sName + ": " + sLine);
        }
        return aMessages;
    }

    // The words of a style sheet (names, numbers with their units, "@" rules and "$" or "@"
    // variables): white space put inside one ("@ include", "6 px") changes what it says though
    // every other character stays.
    static std::vector<std::wstring> StyleWords(const std::wstring& s)
    {
        std::vector<std::wstring> aWords;
        std::wstring sWord;
        for (wchar_t c : s)
        {
            if (std::iswalnum(c) || c == L'_' || c == L'-' || c == L'$' || c == L'@' || c == L'.' || c == L'%')
                sWord += c;
            else if (!sWord.empty())
                aWords.push_back(std::move(sWord)), sWord.clear();
        }
        if (!sWord.empty())
            aWords.push_back(sWord);
        return aWords;
    }

    // Formats one text; checks that twice is once and that only white space changed (in a
    // style sheet, only white space between its words). szDialect: "SCSS" or "LESS".
    SPair FormatOne(const std::string& sName, const std::wstring& sText, int nLanguage,
                    const wchar_t* szDialect = nullptr)
    {
        const std::wstring sOnce = CodeFormatter().FormatText(sText, nLanguage, 0, szDialect);
        EXPECT_EQ(WithoutWhiteSpace(sOnce), WithoutWhiteSpace(sText)) << sName;
        if (nLanguage == QM::SyntaxParser::kFormatCss)
        {
            const std::vector<std::wstring> aBefore = StyleWords(sText);
            const std::vector<std::wstring> aAfter = StyleWords(sOnce);
            const auto [a, b] = std::mismatch(aBefore.begin(), aBefore.end(), aAfter.begin(), aAfter.end());
            if (a != aBefore.end() || b != aAfter.end())
                ADD_FAILURE() << sName << ": a word is cut or joined: "
                              << Win::ToUtf8(a != aBefore.end() ? *a : L"(end)") << " became "
                              << Win::ToUtf8(b != aAfter.end() ? *b : L"(end)");
        }
        const std::wstring sTwice = CodeFormatter().FormatText(sOnce, nLanguage, 0, szDialect);
        if (sTwice != sOnce)
        {
            const auto [a, b] = std::mismatch(sOnce.begin(), sOnce.end(), sTwice.begin(), sTwice.end());
            const std::size_t n = static_cast<std::size_t>(a - sOnce.begin());
            ADD_FAILURE() << sName << ": formatting again changes it at character " << n << ": "
                          << Win::ToUtf8(sOnce.substr(n > 40 ? n - 40 : 0, 80)) << " | "
                          << Win::ToUtf8(sTwice.substr(n > 40 ? n - 40 : 0, 80));
        }
        return {sName, sText, sOnce};
    }

    // Formats every file so.
    std::vector<SPair> FormatAll(const std::vector<fs::path>& aFiles, int nLanguage,
                                 const wchar_t* szDialect = nullptr)
    {
        std::vector<SPair> aPairs;
        for (const fs::path& path : aFiles)
            aPairs.push_back(
                FormatOne(path.string(), QM::SyntaxParser::Testing::ReadText(path), nLanguage, szDialect));
        return aPairs;
    }

    // Runs fn with the default options, then with every on/off option on, each under its trace.
    template <class F> void WithDefaultsAndEveryOption(F fn)
    {
        for (bool bAll : {false, true})
        {
            SCOPED_TRACE(bAll ? "every option on" : "the defaults");
            if (bAll)
                SetAllOptions();
            else
                SetOptions();
            fn();
        }
    }

    // The shipped built-in list in the test's program folder, read by a store of the program's.
    std::vector<std::pair<std::wstring, QM::SyntaxParser::CFValues>> ShippedStandards()
    {
        Write(Shipped() + L"default.xml", Read(Win::FromUtf8(QM_SHIPPED_STANDARDS "/default.xml")));
        QM::SyntaxParser::CCFStandardsStore store;
        store.Init(&App());
        std::vector<std::pair<std::wstring, QM::SyntaxParser::CFValues>> aStandards;
        for (const std::wstring& sName : store.GetStandardNames())
            aStandards.emplace_back(sName, store.FindBuiltInStandard(sName));
        return aStandards;
    }
    // The options of a standard, every one it leaves out at its default.
    void Apply(const QM::SyntaxParser::CFValues& values)
    {
        SetOptions();
        for (const auto& [sKey, sValue] : values)
            Variable(sKey.c_str())->SetInt(std::stoi(sValue));
    }

    static void ExpectNoDifferences(const std::vector<std::string>& aMessages)
    {
        for (std::size_t i = 0; i < aMessages.size() && i < 20; ++i)
            ADD_FAILURE() << aMessages[i];
        EXPECT_TRUE(aMessages.empty()) << aMessages.size() << " files changed their tokens";
    }

    static std::vector<fs::path> Sample(std::vector<fs::path> aFiles, std::size_t n, unsigned nSeed)
    {
        std::mt19937 random(nSeed);
        std::shuffle(aFiles.begin(), aFiles.end(), random);
        if (aFiles.size() > n)
            aFiles.resize(n);
        std::sort(aFiles.begin(), aFiles.end());
        return aFiles;
    }
};

inline fs::path DataFolder()
{
    return fs::path(QM_FORMAT_DATA);
}

} // namespace CfTest
