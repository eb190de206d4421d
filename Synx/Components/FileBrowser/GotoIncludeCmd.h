#pragma once
// "Goto Include", the one entry of the "File" bar's context menu: opens the file that the
// selected include or link entry names. Not on the hot-key page (category "-").

#include "Interface/SDK/ICommand.h"

namespace QM::SyntaxParser
{

class CFileBrowserCtrl;

class CGotoIncludeCmd : public QM::SDK::CEmptyCmd
{
public:
    explicit CGotoIncludeCmd(CFileBrowserCtrl* pBar);

    void Execute(int nArg) override;
    std::wstring GetCommandName() override { return L"CGotoIncludeCmd"; }
    std::wstring GetCategory() override { return L"-"; }

private:
    CFileBrowserCtrl* m_pBar;
};

} // namespace QM::SyntaxParser
