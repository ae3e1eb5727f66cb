#pragma once

#include "widgets/GizmoHeader.h"
#include "fBase.h"
#include "kxMessageDispatcher.h"

#include <QHeaderView>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QScrollArea;
class QSplitter;
class QStandardItem;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace korv {

class TCreateCustomerForm;
class TQBCustomer;
class TQBCustomerCache;
class TibqCustomer;

// What saving, applying or searching says when the customer field's text
// names no customer.
QString NoCustomerNamedText(const QString &name);

// Disables the active window while QuickBooks is read, enabling it again
// however the reading ends, with the focus where it was.
class TActiveWindowDisabled {
public:
    TActiveWindowDisabled();
    ~TActiveWindowDisabled();
    TActiveWindowDisabled(const TActiveWindowDisabled &) = delete;
    TActiveWindowDisabled &operator=(const TActiveWindowDisabled &) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};

// One letter of the picker's letter column: a gizmo panel header with its
// caption centred, shown pressed in the accent while its letter is shown.
class TLetterButton : public GizmoHeader {
    Q_OBJECT

public:
    explicit TLetterButton(const QString &caption, QWidget *parent = nullptr);
    bool IsDown() const { return IsFocused(); }
    void SetDown(bool down) { SetFocused(down); }
};

// The tree's header: the band captions in a row above the column captions.
class TBandHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit TBandHeader(QWidget *parent = nullptr);
    void SetBands(QStringList captions, QList<int> bandOfColumn);
    QString BandOf(int logicalIndex) const;
    // The width that shows the band's caption whole.
    int BandCaptionWidth(int band) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QStringList m_bands;
    QList<int> m_bandOfColumn;
};

// The program's customer picker: the QuickBooks customers whose names start
// with one letter (one bucket of the customer cache), jobs under their
// parents, a column of letter buttons, and "New Customer" and "Edit
// Customer". Pages and frames embed it and read its selection.
class TCustomerSelectPage : public TBasePage {
    Q_OBJECT

public:
    // The tree's columns, grouped by band.
    enum TColumn {
        CustomerIdColumn, CustomerNameColumn, AccountNumberColumn, BalanceColumn, CompanyNameColumn,
        CustomerTypeIdColumn, CustomerTypeNameColumn, NotesColumn, ParentIdColumn, ParentNameColumn,
        ResaleNumberColumn, SalesRepIdColumn, SalesRepNameColumn, TaxCodeIdColumn, TaxCodeNameColumn,
        TaxItemIdColumn, TaxItemNameColumn, TermsIdColumn, TermsNameColumn, ActiveColumn,
        ContactNameColumn, AltContactNameColumn, PhoneColumn, FaxColumn, AltPhoneColumn, EmailColumn,
        ShippingAddress1Column, ShippingAddress2Column, ShippingCityColumn, ShippingStateColumn,
        ShippingPostalCodeColumn, ShippingCountryColumn,
        BillingAddress1Column, BillingAddress2Column, BillingCityColumn, BillingStateColumn,
        BillingPostalCodeColumn, BillingCountryColumn,
        CCAddress1Column, CCAddress2Column, CCCityColumn, CCStateColumn, CCPostalCodeColumn, CCCountryColumn,
        CCExpMonthColumn, CCExpYearColumn, CCNumberColumn, CCLimitColumn, NameOnCardColumn,
        ColumnCount
    };

    Q_INVOKABLE explicit TCustomerSelectPage(QWidget *owner);
    ~TCustomerSelectPage() override;

    // The bucket of the text's first character (upper-cased): "A" to "Z",
    // else the names before "A"; the tree rebuilt and the letter pressed.
    void ShowNameLetter(const QString &text);
    // Follows a customer field's text: shows the bucket of its first letter
    // (loaded only when another is shown) and selects the customer whose
    // full name the text names (IsSameListName). Any other text, an
    // empty one too, leaves nothing selected. Returns that customer.
    TQBCustomer *SelectCustomerNamed(const QString &text);
    void PopulateCustomers();
    TQBCustomer *GetSelectedCustomer() const;
    QString GetSelectedFullName() const;
    // The selected customer's ListID, else the one waiting to be selected.
    QString GetSelectedCustomerId() const;
    QString GetSelectedName() const;
    // Selects the first node of that ListID; remembered while the tree is empty.
    void SetSelectedCustomerId(const QString &listId);
    void EditSelectedCustomer();

    QTreeView *CustomerTreeList() const { return m_tree; }
    QStandardItemModel *Model() const { return m_model; }
    QToolButton *NewCustomerButton() const { return m_newButton; }
    QToolButton *EditButton() const { return m_editButton; }
    QAction *EditAction() const { return m_editAction; }
    TLetterButton *LetterButton(const QString &caption) const;
    // The caption of the pressed button, empty when none.
    QString PressedLetter() const;
    // The cache's bucket of the letter shown, looked up and never read from
    // QuickBooks; nothing when no letter is shown or the cache has none.
    TQBCustomerCache *CurrentBucket() const;
    // The node of that ListID, or nullptr.
    QStandardItem *FindNode(const QString &listId) const;
    void FitColumns();
    // The width that shows the letter column and every shown column of the
    // tree as FitColumns last sized them, without scrolling sideways.
    int WidthShowingColumns() const;

    // What the customer form does, so tests can drive it; by default the
    // form is shown modally.
    using TFormRunner = std::function<int(TCreateCustomerForm &form)>;
    static void SetFormRunner(TFormRunner runner);

signals:
    void CustomerDoubleClicked();
    // A letter's (or the names before "A") customers were loaded.
    void LetterShown();

public slots:
    void NewCustomerButtonClick();
    void EditActionExecute();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LetterClick(TLetterButton *button);
    void PressLetter(const QString &caption);
    void ShowBucket(const QString &caption);
    // Whether the tree was read from the QuickBooks lists as they are, not
    // from lists a refresh has thrown away since.
    bool ShowsCurrentLists() const;
    void BuildNodes(const TQBCustomerCache &bucket);
    QList<QStandardItem *> CustomerRow(const TQBCustomer &customer);
    void AddCustomerNode(QStandardItem *parent, const TQBCustomer &customer);
    // Sets the texts of a customer's row: itemAt answers a cell's item, or
    // nullptr, and newItemAt makes one for a cell that gets text.
    void FillNode(const TQBCustomer &customer, const std::function<QStandardItem *(int)> &itemAt,
                  const std::function<QStandardItem *(int)> &newItemAt);
    void SelectNode(QStandardItem *node);
    void UpdateEditAction();
    void ScrollToPressedButton();
    void Receive(int code, const std::any &object);
    bool ShowsBucketOf(TibqCustomer &customer) const;

    QTreeView *m_tree;
    QStandardItemModel *m_model;
    TBandHeader *m_header;
    QScrollArea *m_buttonScrollBox;
    QSplitter *m_splitter;
    QToolButton *m_newButton;
    QToolButton *m_editButton;
    QAction *m_editAction;
    QList<TLetterButton *> m_letters;
    // The letter button's caption of the bucket shown; empty when none is.
    // The bucket itself belongs to the customer cache, which a refresh of
    // the QuickBooks data frees: it is looked up by this caption each time.
    QString m_bucketCaption;
    // The lists' recycle count when the bucket was read.
    int m_bucketRecycleCount = 0;
    // The shown columns' widths as FitColumns sized them.
    int m_fittedColumnsWidth = 0;
    QString m_pendingId;
    TkxMessageReceiver m_receiver;
};

} // namespace korv
