#pragma once
// The extended menu's object handlers: a colour, a character reference and an image reference
// under the mouse in the active text view. Each finds the text cell under the mouse point,
// keeps the object's range and the corner of that cell as the marker point, and on Execute runs
// the HTML toolbar's command of its caption on the object. An object whose command is not
// registered is not recognised, so no marker leads to a command that is not there.

#include "Interface/SDK/IEXMManager.h"
#include "Lib/buffer/TextPoint.h"

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
class ICommand;
} // namespace QM::SDK
namespace QM::SyntaxParser
{
class IRangePicker;
} // namespace QM::SyntaxParser
namespace QM::Editor
{
class IViewEdit;
class CViewTextIterator;
} // namespace QM::Editor

// What the three handlers share: the marker point, the object's range, locating the cell.
class CEXMHandlerBase : public QM::SDK::IEXMHandler
{
public:
    void Release() override { delete this; }
    Win::POINT GetPosition() override { return m_ptMarker; }

    const QM::Base::CTextPoint& GetStart() const { return m_ptStart; }
    const QM::Base::CTextPoint& GetEnd() const { return m_ptEnd; }

protected:
    explicit CEXMHandlerBase(QM::SDK::IApplication* pApp) : m_pApp(pApp) {}
    ~CEXMHandlerBase() override = default;

    // The cell of the active view under the client point (x, y), the marker point set to its
    // corner; false for a fold placeholder. Raises when there is no active text view.
    bool LocateCell(int x, int y, std::unique_ptr<QM::Editor::CViewTextIterator>& pCell);
    // The command the HTML toolbar registered under the caption; null when none is (the
    // toolbar is not there): a marker is offered only for an object whose command exists.
    QM::SDK::ICommand* FindToolbarCommand(const std::wstring& sCaption);
    // The range picker of that command; null when the command is missing or picks nothing.
    QM::SyntaxParser::IRangePicker* FindPicker(const std::wstring& sCaption);
    // Runs the range picker of the command (caption) at (x, y + 13) on the kept range; a
    // command gone since the check does nothing.
    void OpenPicker(const std::wstring& sCaption, int x, int y);

    QM::SDK::IApplication* m_pApp;
    Win::POINT m_ptMarker{0, 0};
    QM::Base::CTextPoint m_ptStart;
    QM::Base::CTextPoint m_ptEnd;
};

// A colour value ("#rgb", "#rrggbb" or a colour name), as the parser's object interpreter
// recognises it; the marker opens the colour picker.
class CColorIEXMHandler : public CEXMHandlerBase
{
public:
    explicit CColorIEXMHandler(QM::SDK::IApplication* pApp) : CEXMHandlerBase(pApp) {}
    bool CheckPosition(int x, int y) override;
    void Execute(int x, int y) override;

    Win::COLORREF GetColor() const { return m_crColor; }

protected:
    // The interpreter's check of one kind at the cell under (x, y).
    bool Interpret(int x, int y, int nKind);

private:
    Win::COLORREF m_crColor = 0;
};

// A character reference ("&name;" or "&#code;"); the marker opens the special-character picker.
class CSpecCharIEXMHandler : public CColorIEXMHandler
{
public:
    explicit CSpecCharIEXMHandler(QM::SDK::IApplication* pApp) : CColorIEXMHandler(pApp) {}
    bool CheckPosition(int x, int y) override;
    void Execute(int x, int y) override;
};

// The value of a "src", "background" or "style" attribute that names a local picture (.jpg,
// .jpeg, .gif, .bmp, .png; the extension as written, lower case); the marker selects the value
// and runs the image command.
class CImageIEXMHandler : public CEXMHandlerBase
{
public:
    explicit CImageIEXMHandler(QM::SDK::IApplication* pApp) : CEXMHandlerBase(pApp) {}
    bool CheckPosition(int x, int y) override;
    void Execute(int x, int y) override;

    // The picture path written in an attribute value: for a value holding "image" (a style
    // such as background-image: url('a.png')), the text between its first and last quote.
    static std::wstring ImageValue(std::wstring sValue);
    // Whether the path ends in one of the five picture extensions, exactly as written.
    static bool IsImagePath(const std::wstring& sPath);
};
