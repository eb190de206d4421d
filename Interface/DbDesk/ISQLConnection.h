#pragma once
// A MySQL server connection as other plug-ins meet it: its label and the database it was
// registered for.

#include <string>

namespace QM::SDK
{

class ISQLConnection
{
public:
    // The connection's label: its alias, else its host.
    virtual std::wstring GetConnectionLabel() const = 0;
    // The database the connection is registered for.
    virtual std::wstring GetRegisteredDatabase() const = 0;

protected:
    virtual ~ISQLConnection() = default;
};

} // namespace QM::SDK
