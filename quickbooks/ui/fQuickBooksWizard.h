#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include <memory>

class QAction;

namespace Ui {
class TQuickBooksWizardForm;
}

namespace korv {

// Walks a user through the first connection to a QuickBooks company file:
// QuickBooks running with the file open, the same file chosen here, one
// connection (which QuickBooks asks the user to allow), and the file stored
// as "QBFileName". OK when finished.
class TQuickBooksWizardForm : public QDialog {
    Q_OBJECT

public:
    explicit TQuickBooksWizardForm(QWidget *parent = nullptr);
    ~TQuickBooksWizardForm() override;

    int GetHelpContext() const { return 70; }

    // The buttons stay disabled this long after a page change (3500 ms),
    // and each connection step waits this long (800 ms); tests shorten both.
    static void SetButtonDelay(int milliseconds);
    static void SetStepWait(int milliseconds);

    QWidget *ActivePage() const;
    QString ActivePageCaption() const;
    QString CompanyFile() const;
    bool CompanyFileChosen() const { return m_fileChosen; }

    void InsertApplicationName();
    void LoadCompanyFile();
    void BrowseCompanyFile();
    // Connects once; true when QuickBooks accepted the file, which is then stored.
    bool RunConnectionSteps();
    void SaveCompanyFile();

    void NextActionExecute();
    void BackActionExecute();
    void LaunchActionExecute();
    void UpdateActions();
    // Closing is allowed on "Finished", elsewhere after the user confirms.
    bool FormCloseQuery();

    QAction *NextAction() const { return m_next; }
    QAction *BackAction() const { return m_back; }
    QAction *CancelAction() const { return m_cancel; }
    bool ButtonTimerActive() const { return m_buttonTimer.isActive(); }

public slots:
    void reject() override;

private:
    void SetActivePage(QWidget *page);
    void PageControlChange();
    void ButtonTimerTimer();
    void ShowStep(int step, bool working);
    void SetChosenFile(const QString &file, bool chosen);

    std::unique_ptr<Ui::TQuickBooksWizardForm> m_ui;
    QAction *m_next;
    QAction *m_back;
    QAction *m_cancel;
    QAction *m_launch;
    QTimer m_buttonTimer;
    bool m_buttonsHeld = false;
    bool m_fileChosen = false;
    QString m_startFolder;
};

} // namespace korv
