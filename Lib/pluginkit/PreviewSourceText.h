#pragma once
// The text a CMS preview page is cut from: the editor's buffer of an open template (unsaved
// changes included) or a file's text read from disk. Cut points come from the last complete
// parse while the text may have changed since, so every position is brought to the nearest place
// inside the text and a stretch whose end lies before its start is empty: the page shifts until
// the next parse, it never reads past the text or drops what follows.

#include "Lib/buffer/TextPoint.h"

#include <cstddef>
#include <string>
#include <vector>

namespace QM::Editor
{
class IDocBuffer;
}

namespace QM::PluginKit
{

class CPreviewSourceText
{
public:
    using TPoint = QM::Base::CTextPoint;
    virtual ~CPreviewSourceText() = default;
    virtual TPoint Clamp(const TPoint& pt) const = 0;
    virtual TPoint End() const = 0;
    // Lines joined by "\n"; both ends clamped, empty unless from lies before to.
    virtual std::wstring Between(const TPoint& from, const TPoint& to) const = 0;
};

class CPreviewBufferText final : public CPreviewSourceText
{
public:
    explicit CPreviewBufferText(QM::Editor::IDocBuffer& buffer) : m_buffer(buffer) {}
    TPoint Clamp(const TPoint& pt) const override;
    TPoint End() const override;
    std::wstring Between(const TPoint& from, const TPoint& to) const override;

private:
    QM::Editor::IDocBuffer& m_buffer;
};

// Lines end at "\n" only: a carriage return before one stays in the line's text.
class CPreviewStringText final : public CPreviewSourceText
{
public:
    explicit CPreviewStringText(std::wstring sText);
    TPoint Clamp(const TPoint& pt) const override;
    TPoint End() const override;
    std::wstring Between(const TPoint& from, const TPoint& to) const override;

private:
    int LineLength(int y) const;

    std::wstring m_sText;
    std::vector<std::size_t> m_aLineStarts;
};

} // namespace QM::PluginKit
