// The strict reader of our own XML files against libxml2's reader: the same elements with the
// same names and values, in the same order, over every XML file we ship and over seeded random
// indexes; the same topic tables, read through the help reader, as the table filled topic by
// topic from libxml2's reading; and a document outside the strict form, or broken, read or
// refused exactly as libxml2 reads or refuses it.

#include "Lib/helpindex/SimpleHelpLens.h"
#include "Lib/xml/XmlStrictReader.h"

#include "Interface/Base/Exception.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace QM::DynHelp
{
namespace
{

// Every element as one line: depth, name and attributes, values as the handler decodes them.
class CRecorder : public QM::XML::IXmlElementHandler
{
public:
    explicit CRecorder(bool bUtf8) : m_bUtf8(bUtf8) {}
    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override
    {
        std::wstring sLine = std::to_wstring(element.m_nDepth) + L"<" + element.m_sName;
        for (std::size_t i = 0; i < element.m_aAttributes.size(); ++i)
        {
            sLine += L" " + element.m_aAttributes[i].first + L"=[";
            if (m_bUtf8)
            {
                EXPECT_TRUE(element.m_aAttributes[i].second.empty());
                QM::XML::AppendAttributeValue(element.m_aUtf8Values.at(i), sLine);
            }
            else
                sLine += element.m_aAttributes[i].second;
            sLine += L"]";
        }
        m_aLines.push_back(sLine);
        return this;
    }
    void OnElementEnd(const QM::XML::SXmlElement& element) override
    {
        EXPECT_TRUE(element.m_aAttributes.empty());
        m_aLines.push_back(std::to_wstring(element.m_nDepth) + L"</" + element.m_sName);
    }
    bool TakesUtf8Values() const override { return m_bUtf8; }
    void Release() override {}

    std::vector<std::wstring> m_aLines;
    std::wstring m_sError;

private:
    bool m_bUtf8;
};

enum class EReader
{
    Libxml,
    Written,
};

CRecorder Record(EReader eReader, const std::wstring& sFile, bool bUtf8)
{
    CRecorder recorder(bUtf8);
    try
    {
        if (eReader == EReader::Libxml)
            QM::XML::CXmlSaxParser::Parse(sFile, false, &recorder);
        else
            QM::XML::ParseWrittenXmlFile(sFile, &recorder);
    }
    catch (const QM::Base::CException& error)
    {
        recorder.m_sError = error.GetMessage();
    }
    return recorder;
}

class CTableLens : public CSimpleHelpLens
{
public:
    explicit CTableLens(std::wstring sFile) : CSimpleHelpLens(nullptr), m_sFile(std::move(sFile)) {}
    std::wstring MakeTopicUrl(const std::wstring&, const SHelpTopic&) override { return {}; }
    std::wstring GetIndexFile() override { return m_sFile; }
    IHelpLensSettings* GetSettings() override { return nullptr; }
    std::wstring GetTitle() override { return L" : Test"; }
    bool IsCurrentLanguage() override { return true; }
    using CSimpleHelpLens::GetSources;

private:
    std::wstring m_sFile;
};

// The table as text: every topic in table order with its key, display text and links.
std::wstring Dump(const THelpTopics& topics)
{
    std::wstring s;
    for (const auto& [sKey, topic] : topics)
    {
        s += sKey + L"\t" + topic.m_sDisplay;
        for (const auto& [sName, sLocation] : topic.m_links)
            s += L"\t" + sName + L"=" + sLocation;
        s += L"\n";
    }
    return s;
}

struct STables
{
    std::wstring sRead;
    std::wstring sReference;
    std::wstring sReadError;
    std::wstring sReferenceError;
};

// The help reader's table (Init) beside the table libxml2's reading fills one topic at a time.
STables Tables(const std::wstring& sFile)
{
    STables tables;
    CTableLens read(sFile);
    try
    {
        read.Init(nullptr);
    }
    catch (const QM::Base::CException& error)
    {
        tables.sReadError = error.GetMessage();
    }
    CTableLens reference(sFile);
    try
    {
        QM::XML::CXmlSaxParser::Parse(sFile, false, &reference);
    }
    catch (const QM::Base::CException& error)
    {
        tables.sReferenceError = error.GetMessage();
    }
    tables.sRead = Dump(*read.GetIndex());
    tables.sReference = Dump(*reference.GetIndex());
    EXPECT_EQ(read.GetSources(), reference.GetSources());
    return tables;
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(StrictXmlReader, EveryShippedXmlFileReadsAsLibxmlReadsIt)
{
    const std::filesystem::path root(QM_SOURCE_ROOT);
    std::vector<std::filesystem::path> aFiles;
    for (const auto& entry : std::filesystem::directory_iterator(root / "Data/ContextHelp"))
        aFiles.push_back(entry.path());
    for (const auto& plugin : std::filesystem::directory_iterator(root / "Plugins"))
        if (plugin.is_directory())
            for (const auto& data : std::filesystem::directory_iterator(plugin.path()))
                if (data.is_directory() && data.path().filename().string().ends_with("Data"))
                    for (const auto& entry : std::filesystem::directory_iterator(data.path()))
                        if (entry.path().extension() == ".xml")
                            aFiles.push_back(entry.path());
    ASSERT_GE(aFiles.size(), 16u);
    std::size_t nHelpIndexes = 0;
    for (const auto& path : aFiles)
    {
        SCOPED_TRACE(path.string());
        const std::wstring sFile = Win::FromUtf8(path.string());
        for (const bool bUtf8 : {true, false})
        {
            const CRecorder reference = Record(EReader::Libxml, sFile, bUtf8);
            const CRecorder read = Record(EReader::Written, sFile, bUtf8);
            ASSERT_EQ(reference.m_sError, L"");
            EXPECT_EQ(read.m_sError, L"");
            EXPECT_EQ(read.m_aLines, reference.m_aLines);
        }
        // Every help index we write is in the strict form: its reading does not go to libxml2.
        const std::string sName = path.filename().string();
        if (sName.find("hlp") != std::string::npos || sName.find("help") != std::string::npos ||
            path.parent_path().filename() == "ContextHelp")
        {
            ++nHelpIndexes;
            CRecorder probe(true);
            EXPECT_TRUE(QM::XML::Detail::ParseStrictXml(ReadBytes(path), &probe));
            const STables tables = Tables(sFile);
            EXPECT_EQ(tables.sRead, tables.sReference);
            EXPECT_NE(tables.sRead, L"");
        }
    }
    EXPECT_GE(nHelpIndexes, 16u);
}

// A random index in the strict form: classes, interfaces and topics with links, names and
// values beyond ASCII, every kind of reference, line breaks and tabs in values, blanks wherever
// a tag allows them, comments, both quotes, keys that repeat and keys out of order.
std::string RandomIndex(std::mt19937& random)
{
    auto Pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    static const char* const kNames[] = {"count", "Count", "getMessage", "map", "str_replace", "\xC3\x9C" "ber",
                                         "\xE5\x90\x8D\xE5\x89\x8D", "a.b", "_x", "write", "COUNT", "Z-z"};
    static const char* const kPieces[] = {"plain", " ", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#38;",
                                          "&#x41;", "&#233;", "&#x1F600;", "&#9;", "&#10;", "&#13;", "\t",
                                          "\n", "\r\n", "\r", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                          "(string $s): int", "::", ">", "/", "=", "#frag"};
    auto Blanks = [&](bool bNeeded) {
        static const char* const kBlanks[] = {" ", "  ", "\n    ", "\t", "\r\n", " \n "};
        return std::string(bNeeded || Pick(2) ? kBlanks[Pick(6)] : "");
    };
    auto Value = [&](char chQuote) {
        std::string s;
        for (std::size_t n = Pick(5); n > 0; --n)
        {
            const char* psz = kPieces[Pick(std::size(kPieces))];
            s += psz;
        }
        if (chQuote == '"' && Pick(4) == 0)
            s += "'";
        if (chQuote == '\'' && Pick(4) == 0)
            s += "\"";
        return s;
    };
    auto Attribute = [&](const char* pszName, const std::string& sValue) {
        const char chQuote = Pick(3) ? '"' : '\'';
        std::string sValueText = sValue;
        if (sValueText.find(chQuote) != std::string::npos)
            sValueText = "x";
        return Blanks(true) + pszName + Blanks(false) + "=" + Blanks(false) + chQuote + sValueText + chQuote;
    };
    std::string s;
    if (Pick(2))
        s += "\xEF\xBB\xBF";
    s += Pick(3) ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" : Pick(2) ? "<?xml version='1.0'?>" : "";
    if (Pick(2))
        s += "<!-- generated -->\n";
    s += "<root>";
    s += "<root" + Attribute("name", "src") + Attribute("dispname", Value('"')) + "/>";
    for (std::size_t nElements = 10 + Pick(40); nElements > 0; --nElements)
    {
        s += Blanks(false);
        const std::size_t nKind = Pick(10);
        if (nKind == 0)
            s += "<!--" + std::string(Pick(2) ? " a - b " : "") + "-->";
        else if (nKind <= 2)
        {
            const char* pszElement = Pick(2) ? "class" : "interface";
            s += std::string("<") + pszElement + Attribute("name", kNames[Pick(std::size(kNames))]);
            if (Pick(2))
                s += Attribute("location", Value('"'));
            s += Pick(2) ? Blanks(false) + "/>" : std::string(">") + Blanks(false) + "</" + pszElement + Blanks(false) + ">";
        }
        else
        {
            s += "<topic" + Attribute("name", std::string(kNames[Pick(std::size(kNames))]) + (Pick(3) ? "" : Value('"')));
            if (Pick(4))
                s += Attribute("dispname", Value('"'));
            if (Pick(4))
                s += Attribute("location", Value('"'));
            if (Pick(2))
                s += Blanks(false) + "/>";
            else
            {
                s += ">";
                for (std::size_t nLinks = Pick(3); nLinks > 0; --nLinks)
                    s += Blanks(false) + "<link" + Attribute("name", Pick(2) ? "src" : "other") +
                         Attribute("location", Value('"')) + Blanks(false) + "/>";
                s += Blanks(false) + "</topic" + Blanks(false) + ">";
            }
        }
    }
    s += Blanks(false) + "</root>" + Blanks(false);
    if (Pick(3) == 0)
        s += "<!-- end -->\n";
    return s;
}

class StrictXmlReaderRandom : public ::testing::Test
{
protected:
    std::wstring Write(const std::string& sText)
    {
        const std::string sName = "index" + std::to_string(m_nFiles++) + ".xml";
        std::ofstream(m_folder.Path() + "/" + sName, std::ios::binary) << sText;
        return m_folder.W() + L"/" + Win::FromUtf8(sName);
    }
    void ExpectAsLibxml(const std::string& sText, const std::wstring& sFile)
    {
        for (const bool bUtf8 : {true, false})
        {
            const CRecorder reference = Record(EReader::Libxml, sFile, bUtf8);
            const CRecorder read = Record(EReader::Written, sFile, bUtf8);
            ASSERT_EQ(read.m_aLines, reference.m_aLines) << sText;
            ASSERT_EQ(read.m_sError, reference.m_sError) << sText;
        }
        const STables tables = Tables(sFile);
        ASSERT_EQ(tables.sRead, tables.sReference) << sText;
        ASSERT_EQ(tables.sReadError, tables.sReferenceError) << sText;
    }
    QM::Testing::CTempFolder m_folder{"qm_strictxml"};
    int m_nFiles = 0;
};

TEST_F(StrictXmlReaderRandom, RandomIndexesReadAsLibxmlReadsThem)
{
    std::mt19937 random(20270101);
    for (int nRound = 0; nRound < 300; ++nRound)
    {
        const std::string sText = RandomIndex(random);
        const std::wstring sFile = Write(sText);
        CRecorder probe(true);
        ASSERT_TRUE(QM::XML::Detail::ParseStrictXml(sText, &probe)) << sText;
        ExpectAsLibxml(sText, sFile);
    }
}

// A random index changed at one place into something outside the strict form, well-formed or
// not: libxml2 reads it (or refuses it, with its message and the elements before the fault), and
// the strict reader has handed on nothing before it passes the file on.
TEST_F(StrictXmlReaderRandom, ChangedIndexesReadOrFailAsLibxmlReadsThem)
{
    static const char* const kInserts[] = {
        "<!DOCTYPE root>", "<![CDATA[x]]>", "text", "&amp;", "&bogus;", "<?pi x?>", "<", "&", "\xFF",
        "\xC3", "\x01", "<a:b/>", "<x xmlns='u'/>", "<x a='1' a='2'/>", "<x a='1'b='2'/>", "</nope>",
        "<!-- a -- b -->", "<x a=1/>", "<x a='<'/>", "<\xC3\xA9/>", "<x/><y>", "]]>", "\xEF\xBB\xBF",
        "<?xml version=\"1.0\"?>", "<x a='&#0;'/>", "<x a='&#xD800;'/>", "<x a='\xED\xA0\x80'/>"};
    std::mt19937 random(7);
    for (int nRound = 0; nRound < 400; ++nRound)
    {
        std::string sText = RandomIndex(random);
        const std::size_t nChange = random() % 4;
        const std::size_t nAt = random() % (sText.size() + 1);
        if (nChange == 0)
            sText.resize(nAt); // cut short
        else if (nChange == 1 && nAt < sText.size())
            sText.erase(nAt, 1 + random() % 8);
        else
            sText.insert(nAt, kInserts[random() % std::size(kInserts)]);
        ExpectAsLibxml(sText, Write(sText));
    }
}

TEST_F(StrictXmlReaderRandom, OtherEncodingsAndDeclarationsGoToLibxml)
{
    const std::string aTexts[] = {
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><root><topic name=\"caf\xE9\"/></root>",
        "<?xml version=\"1.1\"?><root><topic name=\"a\"/></root>",
        "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><root/>",
        " <?xml version=\"1.0\"?><root/>",
        "<?xml-stylesheet href=\"a\"?><root/>",
        "",
        "<root/>",
        "<root></root><root/>",
    };
    for (const std::string& sText : aTexts)
        ExpectAsLibxml(sText, Write(sText));
    // A missing file: libxml2's reader names it.
    const std::wstring sMissing = m_folder.W() + L"/missing.xml";
    EXPECT_EQ(Record(EReader::Written, sMissing, true).m_sError, Record(EReader::Libxml, sMissing, true).m_sError);
    EXPECT_NE(Record(EReader::Written, sMissing, true).m_sError.find(L"missing.xml"), std::wstring::npos);
}

// A broken index: the reader's error names the file and the place, and the table holds the
// topics before the fault and nothing of the topic whose tag it breaks.
TEST_F(StrictXmlReaderRandom, ABrokenIndexKeepsTheWholeTopicsBeforeItsFault)
{
    const std::string sHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<help>\n"
                              "  <topic name=\"one\" dispname=\"one ()\" location=\"one.html\"><link name=\"a\" location=\"x\"/></topic>\n"
                              "  <topic name=\"two\" dispname=\"two ()\" location=\"two.html\"/>\n";
    const struct
    {
        const char* pszWhat;
        std::string sTail;
    } aCases[] = {
        {"an unknown entity", "  <topic name=\"three\" dispname=\"&nbsp;\" location=\"three.html\"/>\n</help>\n"},
        {"a tag broken off", "  <topic name=\"three\" location=\"three.html\" <link/>\n</help>\n"},
        {"a value cut off", "  <topic name=\"three\" dispname=\"thr"},
        {"bytes that are no UTF-8", "  <topic name=\"thr\xFF\" location=\"three.html\"/>\n</help>\n"},
        {"a repeated attribute", "  <topic name=\"three\" name=\"four\"/>\n</help>\n"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        const std::wstring sFile = Write(sHead + c.sTail);
        CTableLens lens(sFile);
        std::wstring sError;
        try
        {
            lens.Init(nullptr);
        }
        catch (const QM::XML::CXmlError& error)
        {
            sError = error.GetMessage();
        }
        EXPECT_NE(sError.find(L"line"), std::wstring::npos) << sError;
        EXPECT_NE(sError.find(sFile), std::wstring::npos) << sError;
        EXPECT_EQ(Dump(*lens.GetIndex()), L"one\tone ()\t=one.html\ta=x\ntwo\ttwo ()\t=two.html\n");
    }
}

} // namespace
} // namespace QM::DynHelp
