#pragma once

#include "fOptionsBase.h"

#include <QString>

#include <memory>
#include <vector>

struct QMetaObject;

namespace Ui {
class TProductOptionsFrame;
}

namespace korv {

// The products page: which manufacturers' products are shown and in what
// order, and whether universal products are shown. The order and the check
// marks go to the "Rank\" settings, one rank (the list position) and one
// shown flag per manufacturer.
class TProductOptionsFrame : public TOptionsBaseFrame {
    Q_OBJECT

public:
    explicit TProductOptionsFrame(QWidget *parent = nullptr);
    ~TProductOptionsFrame() override;

    // Rewrites the "Rank\" key as a whole in one registry batch, so a
    // crash leaves the old ranking or the new one.
    bool ApplyChanges() override;
    bool IsModified() const override;
    int GetHelpContext() const override { return 7; }

    // Ranked manufacturers (rank not -1) first by ascending rank, then the
    // unranked; equal ranks by name, case-sensitively.
    static int CompareRanks(int rank1, const QString &name1, int rank2, const QString &name2);

    // The pages that show products by the ranking, refreshed when the page
    // is stored (when they are open); their subsystem registers them.
    static void RegisterRefreshedPage(const QMetaObject *pageClass);

    void FillManufacturers();
    void MoveSelected(int offset);
    void RestoreDefaults();
    bool DefaultsInEffect() const { return m_defaultsInEffect; }

private:
    void ItemChanged();
    void UpdateButtons();

    std::unique_ptr<Ui::TProductOptionsFrame> m_ui;
    bool m_modified = false;
    bool m_defaultsInEffect = false;
    bool m_filling = false;
};

} // namespace korv
