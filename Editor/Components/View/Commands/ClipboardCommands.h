#pragma once
// Copy, cut, paste, append-copy and append-cut through the editor's clipboard.
// Every cut and paste is one undo step; a block copy pastes as a block.

#include "Editor/Components/View/Commands/Commands.h"

namespace QM::Editor
{

class CCopyClipboardCommand : public CEditCommand
{
public:
    using CEditCommand::CEditCommand;
    void Execute() override;
    // Enabled exactly when something is selected.
    void UpdateUI(Win::CCmdUI* pItem) override;
};

class CAppendCopyClipboardCommand : public CCopyClipboardCommand
{
public:
    using CCopyClipboardCommand::CCopyClipboardCommand;
    void Execute() override;
};

class CBaseCutCommand : public CEditCommand
{
public:
    using CEditCommand::CEditCommand;
    void Execute() override;
    void UpdateUI(Win::CCmdUI* pItem) override;
    virtual bool PutOnClipboard(const std::wstring& sText, bool bBlock) = 0;
};

class CCutClipboardCommand : public CBaseCutCommand
{
public:
    using CBaseCutCommand::CBaseCutCommand;
    bool PutOnClipboard(const std::wstring& sText, bool bBlock) override;
};

class CAppendCutClipboardCommand : public CBaseCutCommand
{
public:
    using CBaseCutCommand::CBaseCutCommand;
    // Nothing while the selection is a block.
    void Execute() override;
    bool PutOnClipboard(const std::wstring& sText, bool bBlock) override;
};

class CPasteClipboardCommand : public CEditCommand
{
public:
    using CEditCommand::CEditCommand;
    void Execute() override;
    // Disabled while the clipboard holds no text.
    void UpdateUI(Win::CCmdUI* pItem) override;
};

} // namespace QM::Editor
