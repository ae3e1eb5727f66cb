#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>

class QComboBox;
class QStandardItemModel;
class QWidget;

namespace korv {

class TkxBodyType;
class TkxChassis;
class TkxMake;
class TkxModel;
class TkxTrim;
class TkxVehicleList;
class TkxYear;
class kxVehicle2;

// One of the six selectors of the vehicle selector bar: its entries (a
// caption and the id of the tree node it stands for), its text, and the
// boxes that show it (one on the ribbon, one on the "Vehicle Selection"
// toolbar, sharing the entries). Entries hold ids, not nodes: the node is
// looked up in the vehicle tree when it is used, so a reload of a branch
// elsewhere never leaves a selector pointing at a freed node.
class TSelectorLevel : public QObject {
    Q_OBJECT

public:
    TSelectorLevel(const QString &name, const QString &caption, const QString &hint, QObject *parent);

    QString Caption() const { return m_caption; }
    QString Hint() const { return m_hint; }

    int Count() const;
    QString EntryCaption(int index) const;
    QVariant EntryId(int index) const;
    void Clear();
    void AddEntry(const QString &caption, const QVariant &id);
    // The entries' list is being rebuilt: the boxes follow once at the end.
    void BeginUpdate();
    void EndUpdate();

    QString Text() const { return m_text; }
    // Upper-cased; runs Changed when the text changes or when forced.
    void SetText(const QString &text, bool force = false);
    // The first entry whose caption equals the text without regard to case.
    int ChosenIndex() const;
    QVariant ChosenId() const;

    // A new labelled box for this selector (100 pixels wide, upper-casing
    // what is typed, accepting only an entry of the list).
    QWidget *CreateWidget(QWidget *parent);
    // Makes a box of the caller's show this selector, as CreateWidget's do.
    void AttachBox(QComboBox *box);
    QList<QComboBox *> Boxes() const;
    void SetVisible(bool visible);
    bool IsVisible() const { return m_visible; }

signals:
    void Changed();

private:
    void SyncBoxes();
    void Choose(QComboBox *box, const QString &typed);

    QString m_caption;
    QString m_hint;
    QStandardItemModel *m_entries;
    QString m_text;
    QList<QPointer<QComboBox>> m_boxes;
    QList<QPointer<QWidget>> m_widgets;
    int m_updating = 0;
    bool m_visible = true;
};

// The chosen tree nodes of the selectors, top down; a level below one
// without a chosen node has none either.
struct TSelectorPath {
    TkxMake *Make = nullptr;
    TkxModel *Model = nullptr;
    TkxYear *Year = nullptr;
    TkxBodyType *BodyType = nullptr;
    TkxTrim *Trim = nullptr;
    TkxChassis *Chassis = nullptr;
};

// The six linked selectors over the client vehicle tree. Filling a level
// loads the parent's list when it is still empty, then chooses the first
// entry, which fills the level below in turn, down to the chassis.
class TVehicleSelectors : public QObject {
    Q_OBJECT

public:
    enum Level { MakeLevel, ModelLevel, YearLevel, BodyTypeLevel, TrimLevel, ChassisLevel, LevelCount };

    // The tree is asked for at each fill, so the data module may make it late.
    explicit TVehicleSelectors(std::function<TkxVehicleList *()> tree, QObject *parent = nullptr);

    TSelectorLevel *Selector(int level) const { return m_levels.at(level); }
    void Fill(int level);
    TSelectorPath Path() const;
    // Every selector's text matches an entry of its list.
    bool Complete() const;

    static QString ChassisCaption(bool rightHandDrive);
    // The vehicle a complete path stands for (make, model, year, body type,
    // trim, steering side and vehicle id).
    static void AssignPath(const TSelectorPath &path, kxVehicle2 &vehicle);

    // Called after each level's fill, to repaint the bars that show it.
    std::function<void()> OnFilled;

signals:
    // The chassis selector's text changed (or was set again by a fill).
    void ChassisChanged();

private:
    std::function<TkxVehicleList *()> m_tree;
    std::array<TSelectorLevel *, LevelCount> m_levels{};
};

} // namespace korv
