// The translation table and the component's set-up, against small languages written into a
// temporary program folder. The table is process-wide and only grows, so every test uses texts
// of its own.

#include "Polyglot/Polyglot.h"

#include "Interface/SDK/IApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/xml/XmlParser.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Gui/Responder.h"
#include "Win/Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>

using QM::Polyglot::CPolyglot;

namespace
{

std::wstring W(const std::string& s)
{
    return Win::FromUtf8(s);
}

// A program folder of its own for each test, removed afterwards.
class PolyglotFolder : public ::testing::Test
{
protected:
    void Write(const std::wstring& sRelative, const std::string& bytes)
    {
        const std::wstring sPath = Win::Path::Join(m_sFolder, sRelative);
        Win::CreateFolder(Win::Path::Folder(sPath), true);
        Win::CFile file(sPath, Win::CFile::EMode::CreateTruncate);
        file.Write(bytes);
        file.Close();
    }
    // LangKeeper.xml from its lang elements' markup.
    void WriteLanguageList(const std::string& sLangs)
    {
        Write(L"Data/Language/LangKeeper.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LanguageSupport>" + sLangs +
                  "</LanguageSupport>\n");
    }
    void WriteLexems(const std::wstring& sFile, const std::string& sLexems)
    {
        Write(L"Data/Language/" + sFile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LanguageSupport>" +
                                             sLexems + "</LanguageSupport>\n");
    }
    void WriteHandOver(const std::string& bytes) { Write(L"InterfaseLang.txt", bytes); }
    bool HandOverExists() const { return Win::FileExists(Win::Path::Join(m_sFolder, L"InterfaseLang.txt")); }

    QM::Testing::CTempFolder m_temp{"polyglot"};
    std::wstring m_sFolder = m_temp.W();
};

TEST(PolyglotTable, TextsWithoutTranslationComeBackAsTheyAre)
{
    EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"Untranslated &Open...")), L"Untranslated &Open...");
    // The second lookup finds the entry the first one made.
    EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"Untranslated &Open...")), L"Untranslated &Open...");
    EXPECT_EQ(CPolyglot::LoadStr(std::wstring()), L"");
    // The narrow form widens with the ANSI code page (UTF-8 here) and always answers wide.
    EXPECT_EQ(CPolyglot::LoadStr(std::string("Untranslated Schlie\xc3\x9f"
                                             "en")),
              L"Untranslated Schlie\u00dfen");
}

TEST(PolyglotComponent, IsTheTranslationComponent)
{
    std::unique_ptr<QM::SDK::IComponent1<QM::SDK::IApplication>> pComponent(
        QM::Polyglot::GetModuleComponent());
    ASSERT_NE(pComponent, nullptr);
    EXPECT_EQ(pComponent->GetComponentName(), L"CPolyglot");
    auto* pPolyglot = dynamic_cast<CPolyglot*>(pComponent.get());
    ASSERT_NE(pPolyglot, nullptr);
    pPolyglot->InitComponent(nullptr);

    CPolyglot copy(*pPolyglot);
    EXPECT_EQ(copy.GetLanguage(), pPolyglot->GetLanguage());
}

// The build puts the shipped data beside the program: English alone, so the program runs
// without any translation.
TEST(PolyglotComponent, ShipsALanguageListWithEnglish)
{
    QM::XML::CXmlParser parser;
    parser.LoadFile(Win::Path::Join(Win::GetProgramFolder(), L"Data/Language/LangKeeper.xml"));
    std::vector<std::wstring> aNames;
    std::vector<std::wstring> aFiles;
    parser.GetNodeStrings(aNames, L"/LanguageSupport/lang/@name", true);
    parser.GetNodeStrings(aFiles, L"/LanguageSupport/lang/@file", true);
    EXPECT_EQ(aNames, std::vector<std::wstring>{L"english"});
    ASSERT_EQ(aFiles.size(), 1u);
    QM::XML::CXmlParser english;
    english.LoadFile(Win::Path::Join(Win::GetProgramFolder(), L"Data/Language/" + aFiles[0]));
    // English texts for the keys that are names, not texts: the recent-list submenus. The code
    // analyzer's messages follow, each its own text, so that translators find their keys.
    std::vector<std::wstring> aKeys;
    std::vector<std::wstring> aTexts;
    english.GetNodeStrings(aKeys, L"/LanguageSupport/Lexem/@english", true);
    english.GetNodeStrings(aTexts, L"/LanguageSupport/Lexem/@current", true);
    ASSERT_EQ(aKeys.size(), aTexts.size());
    ASSERT_GE(aKeys.size(), 2u);
    EXPECT_EQ((std::vector<std::wstring>(aKeys.begin(), aKeys.begin() + 2)),
              (std::vector<std::wstring>{L"RecentFiles", L"RecentProjects"}));
    EXPECT_EQ((std::vector<std::wstring>(aTexts.begin(), aTexts.begin() + 2)),
              (std::vector<std::wstring>{L"Recent Files", L"Recent Projects"}));
    for (std::size_t i = 2; i < aKeys.size(); ++i)
        EXPECT_EQ(aTexts[i], aKeys[i]);
    EXPECT_NE(std::find(aKeys.begin(), aKeys.end(), L"Udefined error"), aKeys.end());
}

TEST_F(PolyglotFolder, EnglishsFileGivesKeysTheirTextsUnderEveryLanguage)
{
    WriteLanguageList(
        "<lang name=\"english\" file=\"english.xml\"/><lang name=\"german\" file=\"german.xml\"/>");
    WriteLexems(L"english.xml", "<Lexem english=\"EK Files\" current=\"EK Recent Files\"/>"
                                "<Lexem english=\"EK Projects\" current=\"EK Recent Projects\"/>");
    WriteLexems(L"german.xml", "<Lexem english=\"EK Files\" current=\"EK Letzte Dateien\"/>");
    struct SCase
    {
        const char* pszLanguage;
        const wchar_t* pszFiles;
        const wchar_t* pszProjects;
    };
    const SCase aCases[] = {
        {"english", L"EK Recent Files", L"EK Recent Projects"},
        // German replaces what it translates; a key it leaves out still reads in English.
        {"german", L"EK Letzte Dateien", L"EK Recent Projects"},
    };
    for (const SCase& c : aCases)
    {
        WriteHandOver(c.pszLanguage);
        CPolyglot polyglot(m_sFolder, nullptr);
        EXPECT_EQ(polyglot.GetLanguage(), W(c.pszLanguage));
        EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"EK Files")), c.pszFiles) << c.pszLanguage;
        EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"EK Projects")), c.pszProjects) << c.pszLanguage;
    }
}

TEST_F(PolyglotFolder, LoadsTheLanguageTheHandOverFileNames)
{
    // Looked up before the language exists: inserted as itself, later overwritten.
    EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"LT &File")), L"LT &File");

    // The first lang of a name wins; within a lexem file the last Lexem of a text wins.
    WriteLanguageList("<lang name=\"german\" file=\"german.xml\"/>"
                      "<lang name=\"french\" file=\"french.xml\"/>"
                      "<lang name=\"german\" file=\"other.xml\"/>");
    WriteLexems(L"german.xml", "<Lexem english=\"LT &amp;File\" current=\"LT &amp;Datei\"/>"
                               "<Lexem english=\"LT Close \" current=\"LT Schlie\xc3\x9f"
                               "en \"/>"
                               "<Lexem english=\"LT Empty\" current=\"\"/>"
                               "<Lexem english=\"LT Twice\" current=\"first\"/>"
                               "<Lexem english=\"LT Twice\" current=\"second\"/>");
    WriteLexems(L"other.xml", "<Lexem english=\"LT &amp;File\" current=\"wrong file\"/>");
    WriteLexems(L"french.xml", "<Lexem english=\"LT &amp;File\" current=\"wrong language\"/>");
    WriteHandOver("German\r\nfrench\n");

    Win::CScriptedResponder responder;
    CPolyglot polyglot(m_sFolder, nullptr);

    EXPECT_EQ(polyglot.GetLanguage(), L"german");
    EXPECT_FALSE(HandOverExists());
    EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"LT &File")), L"LT &Datei");
    EXPECT_EQ(CPolyglot::LoadStr(std::string("LT Close ")), L"LT Schlie\u00dfen ");
    EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"LT Empty")), L"");
    EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"LT Twice")), L"second");
    // Keys are exact: without the trailing space, or in another case, a text is another key.
    EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"LT Close")), L"LT Close");
    EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"lt close ")), L"lt close ");
    EXPECT_TRUE(responder.GetRequests().empty());
}

TEST_F(PolyglotFolder, HandOverFileIsReadOnceAndDeleted)
{
    WriteLanguageList("<lang name=\"german\" file=\"german.xml\"/>");
    WriteLexems(L"german.xml", "<Lexem english=\"HO Once\" current=\"HO Einmal\"/>");
    WriteHandOver("german");
    {
        CPolyglot polyglot(m_sFolder, nullptr);
        EXPECT_EQ(polyglot.GetLanguage(), L"german");
    }
    EXPECT_FALSE(HandOverExists());
    EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"HO Once")), L"HO Einmal");

    // Without the file and without a stored choice the next start is English.
    CPolyglot second(m_sFolder, nullptr);
    EXPECT_EQ(second.GetLanguage(), L"english");
}

// What the first line of the hand-over file selects. Every case has a language list of its own
// whose languages translate a text of that case, so the case sees what was loaded.
TEST_F(PolyglotFolder, HandOverLineIsLowerCasedAndNotTrimmed)
{
    struct SCase
    {
        const char* pszHandOver;
        const wchar_t* pszLanguage; // the language settled on
        const char* pszLoaded;      // the lexem file loaded (without ".xml"), or nullptr for none
    };
    const SCase aCases[] = {
        {"", L"english", nullptr},                      // empty file: sets nothing
        {"FRENCH", L"french", "french"},                // lower-cased, then found
        {"Spanish", L"spanish", nullptr},               // the list holds only "Spanish"
        {"french \n", L"french ", nullptr},             // not trimmed
        {"FRENCH\r\nSpanish\r\n", L"french", "french"}, // the first line without its CR LF
        {"English", L"english", nullptr},               // English needs no file
        {"\r\nfrench", L"", nullptr},                   // an empty first line is a line: it names nothing
        {"\xc3\x89"
         "COSSAIS",
         L"\u00e9cossais", "ecossais"}, // lower-cased beyond ASCII
    };
    int nCase = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << nCase);
        const std::string sKey = "HL case " + std::to_string(++nCase);
        WriteLanguageList("<lang name=\"french\" file=\"french.xml\"/>"
                          "<lang name=\"Spanish\" file=\"spanish.xml\"/>"
                          "<lang name=\"\xc3\xa9"
                          "cossais\" file=\"ecossais.xml\"/>");
        for (const char* pszName : {"french", "spanish", "ecossais"})
            WriteLexems(W(pszName) + L".xml",
                        "<Lexem english=\"" + sKey + "\" current=\"" + sKey + " in " + pszName + "\"/>");
        WriteHandOver(c.pszHandOver);

        CPolyglot polyglot(m_sFolder, nullptr);
        EXPECT_EQ(polyglot.GetLanguage(), c.pszLanguage);
        EXPECT_FALSE(HandOverExists());
        EXPECT_EQ(CPolyglot::LoadStr(sKey), W(c.pszLoaded ? sKey + " in " + c.pszLoaded : sKey));
    }
}

// Only the first line is read, however long it is and however much follows.
TEST_F(PolyglotFolder, HandOverFileGivesItsWholeFirstLine)
{
    const std::string sLong(1500, 'k');
    WriteHandOver(sLong + "\r\n" + std::string(100000, 'x'));
    CPolyglot polyglot(m_sFolder, nullptr);
    EXPECT_EQ(polyglot.GetLanguage(), std::wstring(1500, L'k'));
    EXPECT_FALSE(HandOverExists());
}

TEST_F(PolyglotFolder, UnequalCountsPairNothing)
{
    // A lang without its file shifts every pair after it: no language is known at all.
    WriteLanguageList("<lang name=\"german\"/><lang name=\"french\" file=\"french.xml\"/>");
    WriteLexems(L"french.xml", "<Lexem english=\"UC List\" current=\"UC Liste\"/>");
    WriteHandOver("french");
    CPolyglot polyglot(m_sFolder, nullptr);
    EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"UC List")), L"UC List");

    // A Lexem without its translation: the whole file contributes nothing.
    WriteLanguageList("<lang name=\"french\" file=\"french.xml\"/>");
    WriteLexems(L"french.xml", "<Lexem english=\"UC One\" current=\"UC Un\"/>"
                               "<Lexem english=\"UC Two\"/>"
                               "<Lexem english=\"UC Three\" current=\"UC Trois\"/>");
    WriteHandOver("french");
    CPolyglot second(m_sFolder, nullptr);
    EXPECT_EQ(second.GetLanguage(), L"french");
    EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"UC One")), L"UC One");
    EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"UC Three")), L"UC Three");
}

// Lexem files in every form XML allows read the same: other encodings, entities of their own,
// namespaces, elements at other depths, references and white space in attribute values.
TEST_F(PolyglotFolder, LexemFilesReadAsXmlWhateverTheirForm)
{
    // The same document as UTF-16, little-endian with its byte order mark.
    std::string sUtf16 = "\xFF\xFE";
    for (char16_t c : std::u16string(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><LanguageSupport>"
                                     u"<Lexem english=\"XF 1\" current=\"XF \u00dcber\"/></LanguageSupport>"))
    {
        sUtf16 += char(c & 0xFF);
        sUtf16 += char(c >> 8);
    }
    std::string sNested;
    for (int i = 0; i < 100; ++i)
        sNested = "<a>" + sNested + "</a>";
    struct SCase
    {
        const char* pszWhat;
        std::string sBytes;
        const char* pszKey;
        const wchar_t* pszText; // what the key reads as afterwards
    };
    const SCase aCases[] = {
        {"UTF-16", sUtf16, "XF 1", L"XF \u00dcber"},
        {"ISO-8859-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><LanguageSupport>"
         "<Lexem english=\"XF 2\" current=\"XF Gr\xfc\xdf\"/></LanguageSupport>",
         "XF 2", L"XF Gr\u00fc\u00df"},
        {"internal entity",
         "<!DOCTYPE LanguageSupport [<!ENTITY app \"Quillmere\">]><LanguageSupport>"
         "<Lexem english=\"XF 3\" current=\"XF &app;\"/></LanguageSupport>",
         "XF 3", L"XF Quillmere"},
        {"root in a namespace",
         "<LanguageSupport xmlns=\"urn:x\"><Lexem english=\"XF 4\" current=\"XF four\"/></LanguageSupport>",
         "XF 4", L"XF 4"},
        {"attributes in a namespace",
         "<LanguageSupport xmlns:p=\"urn:p\"><Lexem p:english=\"XF 5\" p:current=\"XF no\"/>"
         "<Lexem english=\"XF 5\" current=\"XF five\"/></LanguageSupport>",
         "XF 5", L"XF five"},
        {"a Lexem below another element",
         "<LanguageSupport><Group><Lexem english=\"XF 6\" current=\"XF deep\"/></Group></LanguageSupport>",
         "XF 6", L"XF 6"},
        {"references and white space",
         "<?xml version=\"1.0\"?>\r\n<!-- note --><LanguageSupport><?pi x?>"
         "<Lexem english=\"XF&#32;7\" current=\"a\tb\r\nc&#9;&#x10400;&lt;\"/>"
         "<![CDATA[<Lexem english=\"XF 7\" current=\"text\"/>]]></LanguageSupport>",
         "XF 7", L"a b c\t\U00010400<"},
        {"deeply nested",
         "<LanguageSupport><Lexem english=\"XF 8\" current=\"XF eight\"/>" + sNested + "</LanguageSupport>",
         "XF 8", L"XF eight"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        WriteLanguageList("<lang name=\"french\" file=\"french.xml\"/>");
        Write(L"Data/Language/french.xml", c.sBytes);
        WriteHandOver("french");
        CPolyglot polyglot(m_sFolder, nullptr);
        EXPECT_EQ(CPolyglot::LoadStr(std::string(c.pszKey)), c.pszText);
    }
}

// Without usable language files the program runs in English and says nothing about it.
TEST_F(PolyglotFolder, BrokenOrMissingFilesGiveEnglishWithoutAMessage)
{
    struct SCase
    {
        const char* pszWhat;
        const char* pszList;   // LangKeeper.xml's bytes, or nullptr for no file
        const char* pszLexems; // french.xml's bytes, or nullptr for no file
    };
    const SCase aCases[] = {
        {"no language list", nullptr, nullptr},
        {"malformed language list", "<LanguageSupport><lang name=\"french\" file=\"french.xml\">", nullptr},
        {"empty language list", "", nullptr},
        {"missing lexem file",
         "<LanguageSupport><lang name=\"french\" file=\"french.xml\"/></LanguageSupport>", nullptr},
        {"malformed lexem file",
         "<LanguageSupport><lang name=\"french\" file=\"french.xml\"/></LanguageSupport>",
         "<LanguageSupport><Lexem english=\"BM Text\" current=\"BM Texte\"></LanguageSupport>"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        Win::RemoveFolder(m_sFolder, true);
        Win::CreateFolder(m_sFolder, true);
        if (c.pszList)
            Write(L"Data/Language/LangKeeper.xml", c.pszList);
        if (c.pszLexems)
            Write(L"Data/Language/french.xml", c.pszLexems);
        WriteHandOver("french");

        Win::CScriptedResponder responder;
        CPolyglot polyglot(m_sFolder, nullptr);
        EXPECT_FALSE(HandOverExists());
        EXPECT_EQ(CPolyglot::LoadStr(std::wstring(L"BM Text")), L"BM Text");
        EXPECT_TRUE(responder.GetRequests().empty());
    }
}

// Worker threads translate while the user-interface thread loads a language. Every answer is
// either the text or its whole translation, and nothing is lost.
TEST_F(PolyglotFolder, TranslatesFromFourThreadsWhileTheLanguageLoads)
{
    constexpr int kTexts = 200;
    std::string sLexems;
    for (int i = 0; i < kTexts; ++i)
        sLexems += "<Lexem english=\"MT text " + std::to_string(i) + "\" current=\"MT Text " +
                   std::to_string(i) + " (de)\"/>";
    WriteLanguageList("<lang name=\"german\" file=\"german.xml\"/>");
    WriteLexems(L"german.xml", sLexems);

    // The threads go on until the loads are over and each has made enough lookups, so that the
    // table grows under them the whole time.
    constexpr int kMinRounds = 20000;
    std::atomic<bool> bStop{false};
    std::atomic<int> nBad{0};
    std::atomic<int> nReady{0};
    std::vector<std::thread> aThreads;
    for (int t = 0; t < 4; ++t)
        aThreads.emplace_back(
            [&, t]
            {
                // All four start together, so their lookups overlap from the first one.
                ++nReady;
                while (nReady.load() < 4)
                    std::this_thread::yield();
                for (int nRound = 0; nRound < kMinRounds || !bStop.load(); ++nRound)
                {
                    const int i = (nRound * 7 + t * 13) % kTexts;
                    const std::wstring sKey = L"MT text " + std::to_wstring(i);
                    const std::wstring sResult = CPolyglot::LoadStr(sKey);
                    if (sResult != sKey && sResult != L"MT Text " + std::to_wstring(i) + L" (de)")
                        ++nBad;
                    // Texts no language knows: some every thread asks for, some only this one.
                    const std::wstring sShared = L"MT shared " + std::to_wstring(nRound % 1000);
                    const std::wstring sOwn =
                        L"MT own " + std::to_wstring(t) + L"." + std::to_wstring(nRound);
                    if (CPolyglot::LoadStr(sShared) != sShared || CPolyglot::LoadStr(sOwn) != sOwn)
                        ++nBad;
                }
            });
    for (int nLoad = 0; nLoad < 20; ++nLoad)
    {
        WriteHandOver("german");
        CPolyglot polyglot(m_sFolder, nullptr);
        EXPECT_EQ(polyglot.GetLanguage(), L"german");
    }
    bStop = true;
    for (std::thread& thread : aThreads)
        thread.join();

    EXPECT_EQ(nBad.load(), 0);
    for (int i = 0; i < kTexts; ++i)
        EXPECT_EQ(CPolyglot::LoadStr(L"MT text " + std::to_wstring(i)),
                  L"MT Text " + std::to_wstring(i) + L" (de)");
}

} // namespace
