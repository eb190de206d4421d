#pragma once
// The file types of the languages the parser library understands. Each knows
// its name, extensions, dialog filter, new-file text and icon, and recognises a
// document by extension or by its first non-blank line. The host's document
// manager owns the registered ones and gives every document its own copy.

#include "Interface/SDK/IFileType.h"

#include <boost/signals2/trackable.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class CParserComponent;

class CFileType : public QM::SDK::IFileType, public boost::signals2::trackable
{
public:
    CFileType();
    explicit CFileType(QM::SDK::IDocument* pDocument);
    ~CFileType() override;

    void Release() override { delete this; }
    std::wstring GetName() override { return m_sName; }
    std::wstring GetFilter() override;
    const std::vector<std::wstring>* GetExtensions() override { return &m_aExtensions; }
    bool IsMyDocument(QM::SDK::IDocument* pDocument) override;
    bool IsMyFile(const std::wstring& sPath) override;
    bool IsMyContent(std::shared_ptr<IReader> pReader) override;
    bool IsMyDocumentContent(QM::SDK::IDocument* pDocument) override;
    QM::SDK::IFileType* Clone(QM::SDK::IDocument* pDocument) override;
    Win::HICON GetIcon() override { return m_hIcon; }
    std::wstring GetNewFileText() override { return {}; }

    // The picture of the type in the library's file-type image list.
    virtual int GetIconIndex() { return 0; }
    void SetIcon(Win::HICON hIcon) { m_hIcon = hIcon; }

    // The extension of a path without the dot: from the last dot of the last path component,
    // empty when it has none; a lone dot stays (and so matches nothing).
    static std::wstring ExtensionOf(const std::wstring& sPath);
    // The first line as the content tests see it: trimmed and cut to a few kilobytes, so that a
    // minified file's single line costs no more than a short one.
    static std::wstring TestedLine(const std::wstring& sLine);
    // Cuts a text that ends with its first line that is not blank (the head of a file a reader
    // takes its first line from) behind what TestedLine keeps of that line: a font's or an
    // image's first line may run to a hundred thousand characters, which every content test
    // copied and folded whole.
    static void CutUntested(std::wstring& sText);

protected:
    // A new object of the same class, bound to the document.
    virtual CFileType* CreateCopy(QM::SDK::IDocument* pDocument) = 0;
    bool MatchesPatterns(const std::wstring& sLine) const;

    int m_nValidType = 10;
    std::wstring m_sName;
    std::vector<std::wstring> m_aExtensions;
    std::vector<std::wstring> m_aPatterns;
    QM::SDK::IDocument* m_pDocument = nullptr;
    Win::HICON m_hIcon = nullptr;
};

class CXmlFileType : public CFileType
{
public:
    CXmlFileType();
    std::wstring GetNewFileText() override;
    int GetIconIndex() override { return 3; }

protected:
    explicit CXmlFileType(QM::SDK::IDocument* pDocument) : CFileType(pDocument) {}
    CFileType* CreateCopy(QM::SDK::IDocument* pDocument) override { return new CXmlFileType(pDocument); }
};

class CXslFileType : public CFileType
{
public:
    CXslFileType();
    std::wstring GetNewFileText() override;
    int GetIconIndex() override { return 6; }

protected:
    explicit CXslFileType(QM::SDK::IDocument* pDocument) : CFileType(pDocument) {}
    CFileType* CreateCopy(QM::SDK::IDocument* pDocument) override { return new CXslFileType(pDocument); }
};

class CHtmlFileType : public CFileType
{
public:
    explicit CHtmlFileType(CParserComponent* pComponent);
    bool IsMyContent(std::shared_ptr<IReader> pReader) override;
    std::wstring GetNewFileText() override;
    int GetIconIndex() override { return 2; }

protected:
    explicit CHtmlFileType(QM::SDK::IDocument* pDocument) : CFileType(pDocument) {}
    CFileType* CreateCopy(QM::SDK::IDocument* pDocument) override { return new CHtmlFileType(pDocument); }

private:
    CParserComponent* m_pComponent = nullptr;
    std::set<std::wstring> m_tags;
};

class CPhpFileType : public CFileType
{
public:
    explicit CPhpFileType(CParserComponent* pComponent);
    std::wstring GetNewFileText() override;
    int GetIconIndex() override { return 1; }

protected:
    explicit CPhpFileType(QM::SDK::IDocument* pDocument) : CFileType(pDocument) {}
    CFileType* CreateCopy(QM::SDK::IDocument* pDocument) override { return new CPhpFileType(pDocument); }

private:
    CParserComponent* m_pComponent = nullptr;
};

class CJSFileType : public CFileType
{
public:
    explicit CJSFileType(CParserComponent* pComponent);
    int GetIconIndex() override { return 4; }

protected:
    explicit CJSFileType(QM::SDK::IDocument* pDocument) : CFileType(pDocument) {}
    CFileType* CreateCopy(QM::SDK::IDocument* pDocument) override { return new CJSFileType(pDocument); }

private:
    CParserComponent* m_pComponent = nullptr;
};

class CCSSFileType : public CFileType
{
public:
    explicit CCSSFileType(CParserComponent* pComponent);
    int GetIconIndex() override { return 5; }

protected:
    explicit CCSSFileType(QM::SDK::IDocument* pDocument) : CFileType(pDocument) {}
    CFileType* CreateCopy(QM::SDK::IDocument* pDocument) override { return new CCSSFileType(pDocument); }

    CParserComponent* m_pComponent = nullptr;
};

class CSCSSFileType : public CCSSFileType
{
public:
    explicit CSCSSFileType(CParserComponent* pComponent);

protected:
    explicit CSCSSFileType(QM::SDK::IDocument* pDocument) : CCSSFileType(pDocument) {}
    CFileType* CreateCopy(QM::SDK::IDocument* pDocument) override { return new CSCSSFileType(pDocument); }
};

class CLESSFileType : public CCSSFileType
{
public:
    explicit CLESSFileType(CParserComponent* pComponent);

protected:
    explicit CLESSFileType(QM::SDK::IDocument* pDocument) : CCSSFileType(pDocument) {}
    CFileType* CreateCopy(QM::SDK::IDocument* pDocument) override { return new CLESSFileType(pDocument); }
};

class CTextFileType : public CFileType
{
public:
    CTextFileType();
    int GetIconIndex() override { return 0; }

protected:
    explicit CTextFileType(QM::SDK::IDocument* pDocument) : CFileType(pDocument) {}
    CFileType* CreateCopy(QM::SDK::IDocument* pDocument) override { return new CTextFileType(pDocument); }
};

} // namespace QM::SyntaxParser
