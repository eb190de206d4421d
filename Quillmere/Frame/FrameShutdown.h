#pragma once
// What the main frame's close query needs of the services around it: the document manager's
// close session, the application's session record and the stop/close manager. The frame asks
// through this face so that it does not depend on how those services are built; the
// application supplies the real one, tests a fake.

#include <memory>

class IFrameShutdown
{
public:
    // Closes a set of documents, asking for each whether to save its changes.
    class ICloseSession
    {
    public:
        // False when the user cancelled one of the save questions: the rest stay open.
        virtual bool Close() = 0;
        virtual ~ICloseSession() = default;
    };

    // The document manager's close session over all documents (it remembers the open paths).
    virtual std::unique_ptr<ICloseSession> CloseAll() = 0;
    // The application records the open documents for the next start.
    virtual void CaptureSession() = 0;
    virtual void SaveSession() = 0;
    // Saves every modified document without asking.
    virtual void SaveAllDocuments() = 0;
    // The stop/close manager: true when no registered long-running activity is still going.
    virtual bool CanClose() = 0;
    // Its dialog; true when the user chose to exit anyway.
    virtual bool ShowStopCloseDialog() = 0;

    virtual ~IFrameShutdown() = default;
};
