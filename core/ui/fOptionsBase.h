#pragma once

#include <QWidget>

namespace korv {

// A page of the options dialog. The dialog shows one page at a time and
// asks it to store or drop its settings when the user leaves it.
class TOptionsBaseFrame : public QWidget {
    Q_OBJECT

public:
    explicit TOptionsBaseFrame(QWidget *parent = nullptr);
    ~TOptionsBaseFrame() override;

    // Stores the page's settings; true when the page may be closed.
    virtual bool ApplyChanges();
    // True when the page may be closed without storing.
    virtual bool CancelChanges();
    // The controls differ from the stored settings.
    virtual bool IsModified() const;
    virtual int GetHelpContext() const;
};

} // namespace korv
