// The attributes of a root's children, read with the toolkit's stream reader, and the documents
// it leaves to a full XML reader.

#include "Win/XmlAttributes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

using Values = std::vector<std::vector<std::wstring>>;

// The values of "a" and "b" of every /List/Item, or nothing when the document is declined.
std::optional<Values> Read(const std::string& sBytes)
{
    Values aValues{{L"left over"}};
    if (!Win::ReadChildAttributes(sBytes, L"List", L"Item", {L"a", L"b"}, aValues))
    {
        EXPECT_EQ(aValues, Values{{L"left over"}}) << "a declined document leaves the values alone";
        return std::nullopt;
    }
    return aValues;
}

// An Item nLevels deep, counting the root as the first level.
std::string Nested(int nLevels)
{
    std::string s = "<Item a=\"deep\"/>";
    for (int i = 0; i < nLevels - 2; ++i)
        s = "<n>" + s + "</n>";
    return "<List>" + s + "</List>";
}

TEST(XmlAttributes, ReadsWhatThePathSelectsInDocumentOrder)
{
    struct SCase
    {
        const char* pszWhat;
        std::string sBytes;
        Values expected;
    };
    const SCase aCases[] = {
        {"both attributes, one missing, other children and deeper items left out",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><!-- c --><List>"
         "<Item b=\"1b\" a=\"1a\"/><Other a=\"x\"/><Item a=\"2a\"/>"
         "<n><Item a=\"deep\"/></n><Item b=\"3b\">text<Item a=\"inner\"/></Item></List>",
         {{L"1a", L"2a"}, {L"1b", L"3b"}}},
        {"names without a namespace only",
         "<List xmlns:p=\"urn:p\"><Item p:a=\"no\" a=\"yes\"/><p:Item a=\"no\"/></List>", {{L"yes"}, {}}},
        {"a root in a namespace selects nothing",
         "<List xmlns=\"urn:x\"><Item a=\"no\"/></List>", {{}, {}}},
        {"a root of another name selects nothing", "<Other><Item a=\"no\"/></Other>", {{}, {}}},
        {"references, normalised white space, astral characters, a byte order mark",
         "\xEF\xBB\xBF<List><Item a=\"x&amp;y&#9;z\tw\r\nv &#x10400;\xC3\xA9\"/></List>",
         {{L"x&y\tz w v \U00010400\u00e9"}, {}}},
        {"64 levels", Nested(64), {{}, {}}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        EXPECT_EQ(Read(c.sBytes), std::optional<Values>(c.expected));
    }
}

TEST(XmlAttributes, DeclinesWhatAnotherReaderMightReadDifferently)
{
    const std::string sUtf16("\xFF\xFE<\0L\0i\0s\0t\0/\0>\0", 16);
    const std::pair<const char*, std::string> aCases[] = {
        {"UTF-16", sUtf16},
        {"another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><List><Item a=\"\xE9\"/></List>"},
        {"a document type", "<!DOCTYPE List [<!ENTITY e \"v\">]><List><Item a=\"&e;\"/></List>"},
        {"not well-formed", "<List><Item a=\"1\"></List>"},
        {"undeclared prefix", "<List><p:Item a=\"1\"/></List>"},
        {"bad UTF-8", "<List><Item a=\"\xFF\"/></List>"},
        {"empty", ""},
        {"65 levels", Nested(65)},
        {"over 1 MB", "<List>" + std::string(1u << 20, ' ') + "</List>"},
    };
    for (const auto& [pszWhat, sBytes] : aCases)
        EXPECT_EQ(Read(sBytes), std::nullopt) << pszWhat;
}

} // namespace
