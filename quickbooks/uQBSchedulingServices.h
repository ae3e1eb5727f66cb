#pragma once

#include <QString>

namespace korv {

class TQBConnection;

// What the set-up wizard and the QuickBooks options ask of the scheduling
// data module, under its operations' names. The module registers itself
// while it exists; tests put their own in its place.
class IQBSchedulingData {
public:
    virtual ~IQBSchedulingData() = default;

    virtual bool IsQuickBooksInstalled() = 0;
    virtual bool IsQuickBooksRunning() = 0;
    virtual void StartQuickBooks() = 0;
    // Where a company-file browse starts (with a trailing separator).
    virtual QString GetCompanyFileFolder() = 0;
    // Connects once to a company-file setting text (a file or a remote
    // connector text); false when the user declined the explanation of a
    // first access or an open QuickBooks dialog.
    virtual bool OpenCompanyFile(const QString &companyFile) = 0;
    // The live connection takes the stored company file again.
    virtual void ResetQBConnection() = 0;
    // Hands the connection text to the kept connection (which may open it).
    virtual void ApplyConnectionString() = 0;
    virtual TQBConnection *GetQBConnection() = 0;
    // The lists and the appointment cache take the stored time-outs.
    virtual void ApplyTimeOuts() = 0;
    virtual quint32 GetPrimaryTimeOut() = 0;
    virtual quint32 GetSecondaryTimeOut() = 0;
    virtual quint32 GetScheduleTimeOut() = 0;
    virtual bool RunQuickBooksWizard() = 0;
};

// Returns the one it replaces.
IQBSchedulingData *SetQBSchedulingData(IQBSchedulingData *data);
IQBSchedulingData *QBSchedulingData();
// The registered one; raises when there is none.
IQBSchedulingData &RequireQBSchedulingData();

} // namespace korv
