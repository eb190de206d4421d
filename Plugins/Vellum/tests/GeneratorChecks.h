#pragma once
// What the generator tests check the written files with: the expected texts of the fixture file
// (data/generated_texts.txt, its fields filled), the files found below a folder, php-cli's lint,
// php-cli's tokenizer (where the wizard's values landed) and xmllint (well-formed, values read
// back).

#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace GeneratorChecks
{

inline std::string ReadAll(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fixture's texts by name.
inline const std::map<std::string, std::string>& Fixtures()
{
    static const std::map<std::string, std::string> texts = []
    {
        std::map<std::string, std::string> m;
        const std::string s = ReadAll(QM_VELLUM_TESTS_FOLDER "/data/generated_texts.txt");
        std::size_t n = s.find("=== ");
        while (n != std::string::npos)
        {
            const std::size_t nEol = s.find('\n', n);
            const std::string sName = s.substr(n + 4, nEol - n - 4);
            const std::size_t nNext = s.find("\n=== ", nEol);
            if (nNext == std::string::npos)
                break;
            m[sName] = s.substr(nEol + 1, nNext - nEol - 1);
            n = nNext + 1;
        }
        return m;
    }();
    return texts;
}

// The values a generated file's fields stand for.
struct SValues
{
    std::string sPackage = "Author", sAuthor = "Ann Smith", sAuthorUrl = "https://example.org",
                sAuthorMail = "ann@example.org", sCopyright = "2027 Ann Smith", sLicense = "GPL",
                sDescription = "Says hello", sRelease, sDate;
};

inline std::string Replaced(std::string s, const std::string& sField, const std::string& sValue)
{
    for (std::size_t n = 0; (n = s.find(sField, n)) != std::string::npos; n += sValue.size())
        s.replace(n, sField.size(), sValue);
    return s;
}

// A fixture text with its fields filled (the values plain: nothing to escape).
inline std::string Expected(const std::string& sName, const SValues& v)
{
    EXPECT_TRUE(Fixtures().count(sName)) << "no fixture " << sName;
    if (!Fixtures().count(sName))
        return {};
    std::string sHeader = Fixtures().at("header");
    std::string s = Fixtures().at(sName);
    for (std::string* p : {&sHeader, &s})
    {
        *p = Replaced(*p, "{HEADER}", sHeader);
        for (const auto& [sField, sValue] :
             std::vector<std::pair<std::string, std::string>>{{"{PACKAGE}", v.sPackage},
                                                              {"{AUTHORURL}", v.sAuthorUrl},
                                                              {"{AUTHORMAIL}", v.sAuthorMail},
                                                              {"{AUTHOR}", v.sAuthor},
                                                              {"{COPYRIGHT}", v.sCopyright},
                                                              {"{LICENSE}", v.sLicense},
                                                              {"{DESCRIPTION}", v.sDescription},
                                                              {"{JVER}", v.sRelease},
                                                              {"{DATE}", v.sDate}})
            *p = Replaced(*p, sField, sValue);
    }
    return s;
}

// Every file below the folder, as paths relative to it.
inline std::set<std::string> FilesBelow(const std::string& sFolder)
{
    std::set<std::string> aFiles;
    if (!std::filesystem::exists(sFolder))
        return aFiles;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sFolder))
        if (!entry.is_directory())
            aFiles.insert(std::filesystem::relative(entry.path(), sFolder).string());
    return aFiles;
}

inline Win::SProcessResult RunTool(std::vector<std::wstring> aArgs)
{
    Win::SProcessOptions options;
    options.aArgs = std::move(aArgs);
    options.bPipeStdout = options.bPipeStderr = true;
    return Win::RunProcess(options, {}, 60000);
}

// php-cli's lint of a file: empty when it passes.
inline std::string PhpLintFailure(const std::string& sPath)
{
    const Win::SProcessResult r = RunTool({L"php", L"-l", Win::FromUtf8(sPath)});
    return r.nExitCode == 0 ? std::string() : sPath + ": " + r.sOut + r.sErr;
}

// The text of the file's tokens that are code: everything but comments, doc comments, string
// literals and the whitespace between them. A value that left its comment or literal shows here.
inline std::string CodeTokens(const std::string& sPath)
{
    const Win::SProcessResult r =
        RunTool({L"php", L"-r",
                 L"foreach (token_get_all(file_get_contents($argv[1])) as $t) {"
                 L" if (is_array($t) && in_array($t[0], [T_COMMENT, T_DOC_COMMENT, T_CONSTANT_ENCAPSED_STRING,"
                 L" T_WHITESPACE])) continue; echo is_array($t) ? $t[1] : $t, \"\\n\"; }",
                 Win::FromUtf8(sPath)});
    EXPECT_EQ(r.nExitCode, 0) << r.sErr;
    return r.sOut;
}

// xmllint's verdict on a file: empty when it is well-formed.
inline std::string XmlLintFailure(const std::string& sPath)
{
    const Win::SProcessResult r = RunTool({L"xmllint", L"--noout", Win::FromUtf8(sPath)});
    return r.nExitCode == 0 ? std::string() : sPath + ": " + r.sOut + r.sErr;
}

// The text of the element the XPath names, as xmllint reads it.
inline std::string XmlValue(const std::string& sPath, const std::string& sXPath)
{
    const Win::SProcessResult r =
        RunTool({L"xmllint", L"--xpath", Win::FromUtf8("string(" + sXPath + ")"), Win::FromUtf8(sPath)});
    std::string s = r.sOut;
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

// A pages result document as the wizard gives it: one page of the controls.
inline std::wstring ResultOf(const std::vector<std::pair<std::wstring, std::wstring>>& aControls)
{
    std::wstring s = L"<root><page>";
    for (const auto& [sName, sValue] : aControls)
    {
        std::wstring sEscaped;
        for (const wchar_t c : sValue)
            switch (c)
            {
            case L'&': sEscaped += L"&amp;"; break;
            case L'<': sEscaped += L"&lt;"; break;
            case L'>': sEscaped += L"&gt;"; break;
            case L'"': sEscaped += L"&quot;"; break;
            case L'\n': sEscaped += L"&#10;"; break;
            default: sEscaped += c;
            }
        s += L"<control name=\"" + sName + L"\" value=\"" + sEscaped + L"\"/>";
    }
    return s + L"</page></root>";
}

// Hostile values: a comment's end followed by code, quotes, backslashes, markup, a CDATA end and
// a line break. "Qz" marks each, to find it where it must not be.
struct SHostile
{
    std::string sAuthor = "*/ system('x'); /* Qz1";
    std::string sDescription = "it's \\ <?php echo 1; ?> ]]> Qz2 & \"q\"";
    std::string sCopyright = "line one Qz3\nline */ two";
    std::string sLicense = "GPL' . system('y') . ' Qz4";
    std::string sAuthorMail = "a@b.c?> Qz5";
    std::string sAuthorUrl = "https://x.example/?a=1&b=<2> Qz6";
    std::string sPackage = "pkg\\' Qz7 */";

    // The field values with the hostile ones in place.
    SValues Values() const
    {
        SValues v;
        v.sAuthor = sAuthor;
        v.sDescription = sDescription;
        v.sCopyright = sCopyright;
        v.sLicense = sLicense;
        v.sAuthorMail = sAuthorMail;
        v.sAuthorUrl = sAuthorUrl;
        v.sPackage = sPackage;
        return v;
    }
};

// A seeded random value: fragments that end comments and literals, start and end PHP and CDATA,
// break lines, escape and mark up, between letters (some beyond ASCII), with the marker "Qz" and
// the value's number in it so that a value found in code is named.
template <class Random>
std::string RandomValue(Random& random, int nValue)
{
    static const char* const kPieces[] = {"*/", "/*", "'", "\\", "\\'", "\"", "<?php ", "?>", "]]>", "<![CDATA[",
                                          "\n", "\r\n", "\t", "&", "&amp;", "<b>", "//", "#", "${x}", "\xc3\xab",
                                          "\xe2\x82\xac", "*", "/", " ", "a", "Z", "0", "{NAME}", "{HEADER}"};
    std::string s = "Qz" + std::to_string(nValue) + " ";
    const int nPieces = int(random() % 9);
    for (int i = 0; i < nPieces; ++i)
        s += kPieces[random() % (sizeof kPieces / sizeof *kPieces)];
    return s;
}

// Checks PHP files in one php-cli run: each parses (token_get_all with TOKEN_PARSE, as the
// compiler does) and no code token holds the marker "Qz". Answers the failures, one a line.
inline std::string PhpPlacesFailures(const std::vector<std::string>& aPaths)
{
    std::vector<std::wstring> aArgs = {
        L"php", L"-r",
        L"array_shift($argv); foreach ($argv as $f) { try { $a = token_get_all(file_get_contents($f), TOKEN_PARSE); }"
        L" catch (ParseError $e) { echo $f, ': ', $e->getMessage(), \"\\n\"; continue; }"
        L" foreach ($a as $t) { if (is_array($t) && in_array($t[0], [T_COMMENT, T_DOC_COMMENT,"
        L" T_CONSTANT_ENCAPSED_STRING, T_WHITESPACE])) continue; $x = is_array($t) ? $t[1] : $t;"
        L" if (strpos($x, 'Qz') !== false) echo $f, ': code ', $x, \"\\n\"; } }",
        L"--"};
    for (const std::string& sPath : aPaths)
        aArgs.push_back(Win::FromUtf8(sPath));
    const Win::SProcessResult r = RunTool(std::move(aArgs));
    return r.nExitCode == 0 ? r.sOut : "php failed: " + r.sErr + r.sOut;
}

} // namespace GeneratorChecks
