#pragma once
// Over a picture named in markup (a src, background or style attribute) or in style text
// (url(...)): a fitted preview of the picture with its size and its file's size. Only local
// files are previewed.

#include "Interface/Base/IBase.h"
#include "Interface/SDK/IToolTipManager.h"

#include <optional>
#include <string>

namespace QM::SDK
{
class IApplication;
}
namespace Controls
{
class IImage;
}

class CImageTTHandler : public QM::SDK::IToolTipHandelr, public QM::Base::IBase
{
public:
    // Registers itself and its drawer with the manager, which owns both from then on.
    CImageTTHandler(QM::SDK::IToolTipManager* pManager, QM::SDK::IApplication* pApp);
    ~CImageTTHandler() override;

    void Release() override { delete this; }
    bool CheckPosition(int x, int y) override;
    bool CheckCaret() override { return false; }
    // Only sizes the tip: the drawer paints over all of it.
    std::wstring GetText() override;
    QM::Editor::CTextIterator GetTextPosition() override;
    Win::POINT GetScreenPoint() override { return Win::POINT{0, 0}; }
    int GetPriority() override { return -1; }

    // The picture of the last check, when it could be loaded.
    Controls::IImage* GetImage() const { return m_bValid ? m_pImage : nullptr; }
    const std::wstring& GetPath() const { return m_sPath; }

    // The reference at column x of a line: the value of a src, background or style attribute
    // of the tag there, or the inside of a url(...); nothing when the place holds neither.
    static std::optional<std::wstring> MarkupReference(const std::wstring& sLine, int x);
    static std::optional<std::wstring> StyleReference(const std::wstring& sLine, int x);
    static bool IsImageAttribute(const std::wstring& sName);
    // The size a W x H picture is drawn at in an AW x AH area.
    static Win::SIZE FitSize(int nWidth, int nHeight, int nAreaWidth, int nAreaHeight);

private:
    void LoadImage(const std::wstring& sReference);

    QM::SDK::IApplication* m_pApp;
    std::wstring m_sSpare;
    std::wstring m_sPath;
    bool m_bValid = false;
    Controls::IImage* m_pImage = nullptr;
};

class CImageTTDrawer : public QM::SDK::ICustomToolTipDrawer
{
public:
    explicit CImageTTDrawer(CImageTTHandler* pHandler) : m_pHandler(pHandler) {}
    void Release() override { delete this; }
    // Wide enough for the line under the picture, which the sizing text alone is not.
    void AdjustSize(Win::SIZE& size) override;
    void Draw(Win::CDC* pDC, const Win::RECT& rcClient) override;
    // The line under the picture ("1200x900, 95166 bytes"); empty without a picture from a file.
    std::wstring GetInfoText() const;

private:
    CImageTTHandler* m_pHandler;
};
