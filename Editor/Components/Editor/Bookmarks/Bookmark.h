#pragma once
// One bookmark: a line of a file, with the name the user sees and, for a
// named bookmark, its number 0 to 9 (-1 for a plain one).

#include <string>

namespace QM::Editor
{

class IDocBuffer;

class CBookmark
{
public:
    CBookmark(std::wstring sName, std::wstring sFile, int nLine)
        : m_sName(std::move(sName)), m_sFile(std::move(sFile)), m_nLine(nLine)
    {
    }

    const std::wstring& GetName() const { return m_sName; }
    void SetName(const std::wstring& sName) { m_sName = sName; }
    const std::wstring& GetFile() const { return m_sFile; }
    int GetLine() const { return m_nLine; }
    void MoveLine(int nDelta) { m_nLine += nDelta; }
    int GetNumber() const { return m_nNumber; }
    void SetNumber(int nNumber) { m_nNumber = nNumber; }

    // The marked line's text read from pBuffer (null: the file is not open)
    // and remembered; the remembered text when the line cannot be read.
    const std::wstring& GetText(IDocBuffer* pBuffer);

    // By file (ordinal, case-sensitive), then by line.
    bool operator<(const CBookmark& other) const
    {
        const int n = m_sFile.compare(other.m_sFile);
        return n != 0 ? n < 0 : m_nLine < other.m_nLine;
    }

private:
    std::wstring m_sName;
    std::wstring m_sFile;
    std::wstring m_sText;
    int m_nLine = 0;
    int m_nNumber = -1;
};

} // namespace QM::Editor
