// A closed file in the ANSI code page windows-1251 keeps it through a replacement (this part
// runs with QM_ANSI_CODEPAGE=1251).
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Encoding/IEncoding.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/tests/FileSourceSupport.h"

using namespace DocTest;

class FileSources1251 : public CDocFixture
{
};

TEST_F(FileSources1251, AWindows1251FileKeepsItsEncoding)
{
    // "привет foo" and a line in cp1251 bytes.
    const std::string sBefore = "<?php\r\n// \xef\xf0\xe8\xe2\xe5\xf2 foo\r\n";
    Win::WriteFileAtomic(File(L"cyr.php"), sBefore);
    {
        QM::Find::CClosedFileFindText source(&Host(), File(L"cyr.php"));
        EXPECT_EQ(source.GetStore().GetEncoding()->GetCodePage(), 1251);
        EXPECT_NE(source.GetText().find(L"\u043f\u0440\u0438\u0432\u0435\u0442"), std::wstring::npos);
    }
    FileSourceTest::ReplaceInClosedFile(&Host(), File(L"cyr.php"), L"foo", L"\u043c\u0438\u0440");
    EXPECT_EQ(Read(L"cyr.php"), "<?php\r\n// \xef\xf0\xe8\xe2\xe5\xf2 \xec\xe8\xf0\r\n");

    // A character 1251 has no form for is refused, and the file stays as it was.
    Win::WriteFileAtomic(File(L"cyr2.php"), sBefore);
    QM::Find::CClosedFileFindText source(&Host(), File(L"cyr2.php"));
    source.Select(0, 1);
    source.Replace(L"\u4e2d");
    EXPECT_THROW(source.WriteBack(), QM::Find::CWriteBackError);
    EXPECT_EQ(Read(L"cyr2.php"), sBefore);
}
