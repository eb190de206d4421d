#pragma once
// What the Tortel host tests do in the running program: reach the plug-in, the parser component
// and the project manager of the host, write fixture files, and read and move the caret of a
// document's edit view.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/buffer/DocRange.h"
#include "Plugins/Tortel/TortelComponent.h"
#include "tests/integration/synx/ParsedView.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace TortelTest
{

inline CTortelComponent* Plugin(QM::SDK::IApplication& app)
{
    return dynamic_cast<CTortelComponent*>(app.GetPlugin(L"Tortel Plugin"));
}

inline QM::SyntaxParser::IParserComponent& Parser(QM::SDK::IApplication& app)
{
    return *dynamic_cast<QM::SyntaxParser::IParserComponent*>(app.GetComponent(L"IParserComponent").get());
}

inline QM::Projectory::IProjectory& Project(QM::SDK::IApplication& app)
{
    return *QM::Projectory::FindProjectory(&app);
}

inline void WriteFile(const std::filesystem::path& path, const std::string& sText)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << sText;
}

inline QM::Editor::IViewEdit* EditOf(QM::SDK::IDocument* pDocument)
{
    return pDocument->GetActiveView()->GetViewEdit();
}

using HostTest::CaretOf;

inline void PlaceCaret(QM::SDK::IDocument* pDocument, QM::Base::CTextPoint pt)
{
    QM::Editor::IViewEdit* pEdit = EditOf(pDocument);
    QM::Editor::CTextIterator at = pEdit->GetDocBuffer()->Begin();
    at.SetPos(pt);
    pEdit->GetTextProcessor()->GetSelection()->SetSel(
        QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(at, at)), true);
}

inline std::wstring Line(QM::SDK::IDocument* pDocument, int y)
{
    QM::Editor::IViewEdit* pEdit = EditOf(pDocument);
    QM::Editor::CTextIterator from = pEdit->GetDocBuffer()->Begin();
    from.SetPos(0, y);
    QM::Editor::CTextIterator to = pEdit->GetDocBuffer()->Begin();
    to.SetPos(from.GetLineLength(y), y);
    return pEdit->GetDocBuffer()->GetText(from, to, L"\n");
}

} // namespace TortelTest
