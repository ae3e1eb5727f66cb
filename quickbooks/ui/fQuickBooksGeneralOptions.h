#pragma once

#include "fOptionsBase.h"

#include <functional>
#include <memory>

class QAction;

namespace Ui {
class TQuickBooksGeneralOptions;
}

namespace korv {

class TRemoteConnectionForm;

// Company file options: the company file (or remote connector) QuickBooks
// integration uses, a connection test and the remote connection dialog.
class TQuickBooksGeneralOptions : public TOptionsBaseFrame {
    Q_OBJECT

public:
    explicit TQuickBooksGeneralOptions(QWidget *parent = nullptr);
    ~TQuickBooksGeneralOptions() override;

    bool ApplyChanges() override;
    bool IsModified() const override;
    int GetHelpContext() const override { return 44; }

    void LoadSettings();
    void BrowseCompanyFile();
    // The chosen file, after it was checked to exist, connected to once.
    bool TestConnection();
    void TestActionExecute();
    void RemoteActionExecute();

    QString CompanyFile() const;
    bool CompanyFileChosen() const { return m_fileChosen; }
    QAction *TestAction() const { return m_testAction; }
    QAction *RemoteAction() const { return m_remoteAction; }

    // Runs the remote dialog (modally unless a test answers it); the dialog's result.
    using TRemoteDialogRunner = std::function<int(TRemoteConnectionForm &)>;
    static TRemoteDialogRunner SetRemoteDialogRunner(TRemoteDialogRunner runner);

private:
    void SetChosenFile(const QString &file, bool chosen);
    // The chosen text is neither an existing file nor a connector text:
    // says so and offers the browse dialog.
    bool RefuseMissingFile();

    std::unique_ptr<Ui::TQuickBooksGeneralOptions> m_ui;
    QAction *m_testAction;
    QAction *m_remoteAction;
    bool m_fileChosen = false;
    QString m_startFolder;
};

} // namespace korv
