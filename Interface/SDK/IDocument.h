#pragma once
// A host document: one open file (or untitled text) with its views.

#include "Interface/Base/IBase.h"

#include <string>

namespace QM::SDK
{

class IDocument : public QM::Base::IBase
{
public:
    // The full path; for a document without one, its title without "*".
    virtual std::wstring GetPathName() = 0;
};

} // namespace QM::SDK
