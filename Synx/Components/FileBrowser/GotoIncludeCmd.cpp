#include "Synx/Components/FileBrowser/GotoIncludeCmd.h"

#include "Synx/Components/FileBrowser/FileBrowserCtrl.h"

namespace QM::SyntaxParser
{

CGotoIncludeCmd::CGotoIncludeCmd(CFileBrowserCtrl* pBar) : CEmptyCmd(L"Goto Include"), m_pBar(pBar) {}

void CGotoIncludeCmd::Execute(int)
{
    if (m_pBar)
        m_pBar->GoToSelectedInclude();
}

} // namespace QM::SyntaxParser
