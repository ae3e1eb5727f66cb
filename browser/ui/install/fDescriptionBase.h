#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace Ui {
class TDescriptionBaseForm;
class TInstallDescriptionForm;
class TImageDescriptionForm;
}

namespace korv {

// The modal name-and-description dialog of the custom installs. OK closes
// it only with a name that may serve as a file name and is free in
// `Folder` (the entry's own current name, in any case, is free).
class TDescriptionBaseForm : public QDialog {
    Q_OBJECT

public:
    explicit TDescriptionBaseForm(QWidget *parent = nullptr);
    ~TDescriptionBaseForm() override;

    // The folder in which the name must be free (trimmed, with a trailing
    // delimiter; the program folder at creation).
    QString Folder() const { return m_folder; }
    void SetFolder(const QString &folder);
    // Also fills the name box.
    QString CurrentName() const { return m_currentName; }
    void SetCurrentName(const QString &name);
    // A picture's name is checked as the file it will get: the name plus
    // this extension, and that file's ".txt".
    void SetPictureExtension(const QString &extension);

    // Trimmed.
    QString Name() const;
    void SetName(const QString &name);
    QString Description() const;
    void SetDescription(const QString &description);
    int HelpContext() const { return m_helpContext; }

    QLineEdit *NameEdit() const { return m_controls.NameEdit; }
    QPlainTextEdit *DescriptionMemo() const { return m_controls.DescriptionMemo; }
    QLabel *HeaderLabel() const { return m_controls.HeaderLabel; }
    QLabel *NoteLabel() const { return m_controls.NoteLabel; }
    QToolButton *HelpButton() const { return m_controls.HelpButton; }
    QPushButton *OkButton() const { return m_controls.OkButton; }

    void OkButtonClick();
    void CancelButtonClick();

    // Shows the dialog modally over the main window, or asks the answerer
    // (tests), which fills the form and clicks its buttons.
    int Execute();
    using Answerer = std::function<int(TDescriptionBaseForm &form)>;
    static Answerer SetAnswerer(Answerer answerer);

protected:
    struct TControls {
        QLabel *HeaderImage = nullptr;
        QLabel *HeaderLabel = nullptr;
        QLabel *NoteLabel = nullptr;
        QLineEdit *NameEdit = nullptr;
        QPlainTextEdit *DescriptionMemo = nullptr;
        QToolButton *HelpButton = nullptr;
        QPushButton *OkButton = nullptr;
        QPushButton *CancelButton = nullptr;
        QWidget *HeaderPanel = nullptr;
    };
    template <class Form>
    static TControls ControlsOf(Form &form)
    {
        return {form.HeaderImage, form.HeaderLabel,  form.NoteLabel,    form.NameEdit,   form.DescriptionMemo,
                form.HelpButton,  form.OkButton,     form.CancelButton, form.HeaderPanel};
    }
    // For the derived dialogs, which set up their own form and then call
    // FormCreate with its controls.
    struct TDerived {};
    TDescriptionBaseForm(QWidget *parent, TDerived);
    void FormCreate(const TControls &controls, int headerPicture, bool withHelp, int helpContext);

private:
    void Warn(const QString &text);

    std::unique_ptr<Ui::TDescriptionBaseForm> m_ui;
    TControls m_controls;
    QString m_folder;
    QString m_currentName;
    bool m_picture = false;
    QString m_extension;
    int m_helpContext = 0;
};

// The name and description of a custom installation project.
class TInstallDescriptionForm : public TDescriptionBaseForm {
    Q_OBJECT

public:
    explicit TInstallDescriptionForm(QWidget *parent = nullptr);
    ~TInstallDescriptionForm() override;

private:
    std::unique_ptr<Ui::TInstallDescriptionForm> m_form;
};

// The title and description of a picture.
class TImageDescriptionForm : public TDescriptionBaseForm {
    Q_OBJECT

public:
    explicit TImageDescriptionForm(QWidget *parent = nullptr);
    ~TImageDescriptionForm() override;

private:
    std::unique_ptr<Ui::TImageDescriptionForm> m_form;
};

} // namespace korv
