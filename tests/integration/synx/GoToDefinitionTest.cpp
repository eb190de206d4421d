#include "tests/integration/synx/ProgramParser.h"

#include "Lib/SynxBase/DefRegions.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
using namespace DocTest;

void Dump(const ProgramParser::CTree::node* n, int depth)
{
    for (; n; n = n->next_sibling)
    {
        std::wcout << std::wstring(depth * 2, L' ') << n->data.m_sName << L" ["
                   << QM::SyntaxParser::RegionText(n->data.m_pRegion) << L"] type=" << n->data.m_Info.Type()
                   << L" locs=" << n->data.m_aLocations.size() << L" file=" << (n->data.m_aLocations.empty() ? std::wstring() : std::wstring(n->data.m_aLocations[0].file)) << L" bases=" << n->data.m_Info.Bases().size() << std::endl;
        if (depth < 3 && n->data.m_sName != L"__LIBRARY__" && n->data.m_sName != L"__GLOBAL__")
            Dump(n->first_child, depth + 1);
    }
}

class GoToDefinitionProbe : public CDocFixture
{
};

TEST_F(GoToDefinitionProbe, Dump)
{
    CQuillmereDoc* p = Open(L"m.php", "<?php\nclass Base\n{\n    public $count;\n    static $total;\n    function run() {}\n}\nclass Child extends Base\n{\n    function go()\n    {\n        $k = new Base;\n        self::run();\n    }\n}\n$x = new Child;\n$x->run();\nfunction helper() { $inner = new Base; }\n");
    ASSERT_NE(p, nullptr);
    ProgramParser::RunUntil([] { return false; }, 2500);
    std::lock_guard lock(ProgramParser::PhpTree().m_cs);
    Dump(ProgramParser::PhpTree().GetRoot(), 0);
}

} // namespace
