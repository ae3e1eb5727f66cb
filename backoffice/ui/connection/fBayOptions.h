#pragma once

#include "fOptionsBase.h"

#include <QList>
#include <QMap>

#include <functional>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace korv {

class kxBayInstallers;

// Edits one bay's default technicians modally (the entry comes loaded with
// the bay's current technicians); true after OK, with the entry's list
// replaced. Installed by the technician selection's unit; without one the
// technicians button does nothing.
using TDefaultInstallersEditor = std::function<bool(QWidget *parent, kxBayInstallers &entry)>;
void SetDefaultInstallersEditor(TDefaultInstallersEditor editor);
const TDefaultInstallersEditor &DefaultInstallersEditor();

// The install bays: their number, captions, images and default technicians,
// and how many the scheduler shows per page. Each row keeps its bay's id, so
// appointments and default technicians stay with their bay when rows are
// removed and added again.
class TBayOptions : public TOptionsBaseFrame {
    Q_OBJECT

public:
    enum { BayColumn, CaptionColumn, ImageColumn, InstallersColumn };

    explicit TBayOptions(QWidget *parent = nullptr);
    ~TBayOptions() override;

    bool ApplyChanges() override;
    bool IsModified() const override;
    int GetHelpContext() const override { return 46; }

    QTableWidget *BayGrid() const { return m_grid; }
    QSpinBox *BaysSpinEdit() const { return m_bays; }
    QCheckBox *LimitCheckBox() const { return m_limit; }
    QSpinBox *BaysPerPageEdit() const { return m_perPage; }
    QLabel *NumberLabel() const { return m_numberLabel; }
    QLabel *PerPageLabel() const { return m_perPageLabel; }
    QComboBox *ImageBox(int row) const;
    QLineEdit *InstallersEdit(int row) const;
    int RowBayId(int row) const { return m_rowIds.value(row, -1); }

    void BaysSpinEditPropertiesChange();
    void InstallersColumnPropertiesButtonClick(int row);
    void LimitCheckBoxClick();

private:
    struct TRemembered {
        QString Caption;
        int Image = 0;
        int BayId = -1;
    };
    QString RowCaption(int row) const;
    int RowImage(int row) const;
    void SetRow(int row, int bayId, const QString &caption, int image);
    // The pending entry of the bay, else the held one, else nullptr.
    const kxBayInstallers *InstallersOf(int bayId) const;
    QString InstallerNames(int bayId) const;
    int NewBayId() const;

    QTableWidget *m_grid = nullptr;
    QSpinBox *m_bays = nullptr;
    QCheckBox *m_limit = nullptr;
    QSpinBox *m_perPage = nullptr;
    QLabel *m_numberLabel = nullptr;
    QLabel *m_perPageLabel = nullptr;
    QList<int> m_rowIds;
    QMap<int, TRemembered> m_remembered;   // by row position
    std::map<int, std::unique_ptr<kxBayInstallers>> m_pending;   // by bay id
};

} // namespace korv
