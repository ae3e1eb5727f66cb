#pragma once

#include "kxScheduling_Intf.h"

#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>
#include <memory>

class QLineEdit;

namespace korv {

// The search frame in the scheduler page's search bar: one edit whose text
// becomes a call of the scheduling service's appointment search. The edit
// shows the kind's prompt in grey, the typed text in the window-text colour,
// and after a search blue when something was found or red when not.
class TScheduleSearchBaseFrame : public QFrame {
    Q_OBJECT

public:
    explicit TScheduleSearchBaseFrame(QWidget *owner);
    ~TScheduleSearchBaseFrame() override;

    virtual kxScheduledInstall5Array *GetResults();
    virtual QString GetEditText() const;
    virtual QString GetSearchTerm() const { return m_term; }
    virtual void SetSearchTerm(const QString &term) { m_term = term; }
    virtual bool HasSearchTerm() const { return !GetSearchTerm().isEmpty(); }
    virtual bool CanSearch() const { return m_changed == 1 || HasSearchTerm(); }
    virtual QString GetPrompt() const { return QStringLiteral("Enter text to search"); }
    virtual QLineEdit *GetSearchEdit() const = 0;
    virtual void Search();
    virtual void ClearSearch();
    virtual int GetEditHeight() const;

    // The search kind stored as "ScheduleSearch": 0 customer, 1 work order,
    // 2 VIN, 3 text.
    virtual int Kind() const = 0;
    // 1 after the user changed the edit to a non-empty text, else 0.
    int Changed() const { return m_changed; }
    QColor EditTextColor() const;
    // The key-up handling of the edit (Esc clears, Enter searches); the
    // scheduler page puts its own in.
    std::function<void(int key)> OnSearchEditKeyUp;

    static constexpr int EditWidth = 193;

protected:
    // The kind's search: fills the results.
    virtual void RunSearch() = 0;
    // The one call of the scheduling service; its answer becomes the results.
    void SearchInstalls(kxSearchInstallsBy kind, const QStringList &terms);
    void ClearResults();
    // The appointments of the sales orders whose number contains the text,
    // or else of the customer of that full name; no sales order, no call.
    void SearchSalesOrders(const QString &refContains, const QString &customerFullName);
    // Puts the edit in the frame and binds its events; its text is the
    // kind's text at design, in grey.
    void SetUpSearchEdit(QLineEdit *edit, const QString &designText);
    void SetEditText(const QString &text, const QColor &color);
    void SetEditTextColor(const QColor &color);
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The widget lies in this frame or in one of its pop-up windows.
    bool OwnsWidget(const QWidget *widget) const;

    void SearchEditEnter();
    void SearchEditExit();
    void SearchEditKeyUp(int key);
    void SearchEditPropertiesChange();

private:
    std::unique_ptr<kxScheduledInstall5Array> m_results;
    QString m_term;
    int m_changed = 0;
    bool m_settingText = false;
    // The colour the frame meant for the edit's text; it is shown as it reads.
    QColor m_editColor;
};

// The plain-text kinds: VIN number and appointment text, sent as typed.
class TScheduleTextSearchBase : public TScheduleSearchBaseFrame {
    Q_OBJECT

public:
    TScheduleTextSearchBase(QWidget *owner, const QString &designText);
    QLineEdit *GetSearchEdit() const override { return m_edit; }

protected:
    QLineEdit *m_edit;
};

class TScheduleVinSearchFrame : public TScheduleTextSearchBase {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TScheduleVinSearchFrame(QWidget *owner);
    QString GetPrompt() const override { return QStringLiteral("Enter VIN# to Search"); }
    int Kind() const override { return 2; }

protected:
    void RunSearch() override;
};

class TScheduleTextSearchFrame : public TScheduleTextSearchBase {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TScheduleTextSearchFrame(QWidget *owner);
    QString GetPrompt() const override { return QStringLiteral("Enter Appointment Text to Search"); }
    int Kind() const override { return 3; }

protected:
    void RunSearch() override;
};

// Finds the sales orders whose number contains the text and searches the
// appointments by their transaction ids.
class TScheduleWorkOrderSearchFrame : public TScheduleTextSearchBase {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TScheduleWorkOrderSearchFrame(QWidget *owner);
    QString GetPrompt() const override { return QStringLiteral("Enter Work Order Number to Search"); }
    int Kind() const override { return 1; }

protected:
    void RunSearch() override;
};

} // namespace korv
