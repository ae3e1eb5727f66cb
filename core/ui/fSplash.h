#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class TSplashForm;
}

namespace korv {

// The start-up window: product name, notice, a status text and a progress
// bar that the start-up code feeds while the main window is being created.
class TSplashForm : public QWidget {
    Q_OBJECT

public:
    explicit TSplashForm(QWidget *parent = nullptr);
    ~TSplashForm() override;

    // Shows the text and lets pending events run, so it paints at once.
    void SetStatus(const QString &text);
    QString Status() const;
    // Moves the bar only forwards.
    void SetProgress(int percent);
    int Progress() const;

    static QString GetNoticeText();
    // Shrinks the name's font until the wrapped name fits the label with
    // 30 pixels to spare.
    void FitNameLabel();

    Ui::TSplashForm *Form() const { return m_ui.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TSplashForm> m_ui;
    bool m_composition = false;
};

// The splash window while it exists (set by its constructor, cleared by its
// destructor).
TSplashForm *SplashForm();

// The start-up's splash, owned here: the program shows it, and whichever
// comes first frees it, the main window's first show or the program's end.
TSplashForm *ShowSplash();
void FreeSplash();

// The status text (unless empty) and the progress on the splash, when there
// is one.
void SetSplash(const QString &status, int progress);

} // namespace korv
