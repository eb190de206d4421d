#pragma once
// The part of the parser component that holds the PHP code model: the project code structure,
// brought up once the main frame exists.

#include "Synx/Components/ParserComponent/FileListParserRunner.h"
#include "Synx/Components/ParserComponent/PhpCodeStructure.h"

#include <memory>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class IParserComponent;

class CPhpComponents
{
public:
    explicit CPhpComponents(IParserComponent* pComponent);
    ~CPhpComponents();
    CPhpComponents(const CPhpComponents&) = delete;
    CPhpComponents& operator=(const CPhpComponents&) = delete;

    // Initialises the code structure and starts the file-list runner, which hands over the files
    // of the "Parser"/"Source Directory" setting (a setting that cannot be listed is logged and
    // start-up goes on); CAccessViolation for a dead application, and then nothing is
    // initialised.
    void OnMainFrameCreated(QM::SDK::IApplication* pApplication);

    CPhpCodeStructure* GetCodeStructure() { return &m_codeStructure; }
    // Null until the main frame exists.
    CFileListParserRunner* GetFileListRunner() { return m_pRunner.get(); }
    QM::SDK::IApplication* GetApplication() const { return m_pApplication; }

    int m_nValid = 10;

private:
    CPhpCodeStructure m_codeStructure;
    std::unique_ptr<CFileListParserRunner> m_pRunner;
    QM::SDK::IApplication* m_pApplication = nullptr;
    IParserComponent* m_pComponent;
};

} // namespace QM::SyntaxParser
