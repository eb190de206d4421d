// The parser component's "File" bar: the window the document factories' browser handlers add
// their pictures to, handed to the frame's bar manager once the frame exists.

#include "Interface/SDK/IDocBarManager.h"
#include "Synx/Components/FileBrowser/FileBrowserCtrl.h"
#include "Synx/Components/ParserComponent.h"

namespace QM::SyntaxParser
{

IFileBrowserCtrl* CParserComponent::GetFileBrowserCtrl()
{
    return m_pFileBrowser.get();
}

void CParserComponent::AddFileBrowserBar(QM::SDK::IDocBarManager* pBars)
{
    if (pBars && m_pFileBrowser)
        pBars->CreateBar(L"File", m_pFileBrowser.get(), 0, 0);
}

} // namespace QM::SyntaxParser
