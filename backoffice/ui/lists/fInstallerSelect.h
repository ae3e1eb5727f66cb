#pragma once

// The technicians of a job or of a bay's defaults: the company's employees
// to pick from (or a name typed), and the grid of those chosen.

#include <QFrame>
#include <QList>

class QAction;
class QComboBox;
class QLabel;
class QStandardItemModel;
class QToolButton;

namespace korv {

class DataGrid;
class TSchedulerEvent;
class kxBayInstallers;
class kxEmployeeArray;

class TInstallerSelectFrame : public QFrame {
    Q_OBJECT

public:
    enum Column { IdColumn, NameColumn, PhoneColumn };
    explicit TInstallerSelectFrame(QWidget *parent = nullptr);

    // The technicians stored with the appointment; the rows stay when it
    // has none stored.
    void LoadFromEvent(const TSchedulerEvent &event);
    void LoadFromBayInstallers(kxBayInstallers &installers);
    // The default technicians of the event's bays, of the bays given.
    void AddBayDefaults(const TSchedulerEvent &event);
    void AddDefaultsForBays(const QList<int> &bayIds);
    // A typed name gets the id "-" and its row number (from 1).
    void SaveToArray(kxEmployeeArray &array) const;
    bool HasInstallers() const;

    void AddActionExecute();
    void RemoveActionExecute();
    void UpdateActions();
    // Fills the combo with the company's employees (when QuickBooks is set
    // up), again after the cached list went stale.
    void FillInstallerComboBox();

    QLabel *InstallersLabel() const { return m_label; }
    QComboBox *InstallerComboBox() const { return m_combo; }
    QAction *AddAction() const { return m_addAction; }
    QAction *RemoveAction() const { return m_removeAction; }
    DataGrid *InstallerGrid() const { return m_grid; }
    int RowCount() const;
    QStringList Names() const;

private:
    void AppendRow(const QString &id, const QString &name, const QString &phone);
    bool HasRow(const QString &id, const QString &name) const;
    void Finish();
    void ClearRows();

    QLabel *m_label;
    QComboBox *m_combo;
    QAction *m_addAction;
    QAction *m_removeAction;
    QStandardItemModel *m_model;
    DataGrid *m_grid;
    bool m_comboFilled = false;
};

} // namespace korv
