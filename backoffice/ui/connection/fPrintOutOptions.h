#pragma once

#include "fOptionsBase.h"

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace korv {

// The company logo of printed forms.
class TPrintOutOptions : public TOptionsBaseFrame {
    Q_OBJECT

public:
    explicit TPrintOutOptions(QWidget *parent = nullptr);

    bool ApplyChanges() override;
    // The logo's file differs from the stored one.
    bool IsModified() const override;

    QLineEdit *LogoEdit() const { return m_logo; }
    QToolButton *Browse1Button() const { return m_browse; }
    QLabel *LogoImage() const { return m_image; }

    void Browse1ButtonClick();

    // The picture dialog: folder to start in ("" for the default), file to
    // select ("" for none); answers the chosen file or "" when cancelled.
    // Tests put their own in.
    using TPictureDialog = std::function<QString(QWidget *parent, const QString &folder, const QString &file)>;
    static TPictureDialog SetPictureDialog(TPictureDialog dialog);

private:
    void ShowPicture();

    QLineEdit *m_logo = nullptr;
    QToolButton *m_browse = nullptr;
    QLabel *m_image = nullptr;
};

} // namespace korv
