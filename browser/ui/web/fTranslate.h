#pragma once

#include "MainFormTables.h"

#include <QFrame>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace korv {

class TLanguageList;
class TTranslationClient;

// The translate panel's frame: a phrase with its history, the source and
// target language, and the translation web service's answer.
class TTranslateFrame : public QFrame, public ITranslateFrame {
    Q_OBJECT

public:
    explicit TTranslateFrame(QWidget *owner = nullptr);
    ~TTranslateFrame() override;

    QWidget *Widget() override { return this; }
    void LoadSettings() override;
    void SaveSettings() override;
    void TranslateText(const QString &text) override;
    QWidget *PhraseBox() override;

    // The host whose translation service answers (the content host unless
    // a test sets its own).
    void SetServiceHost(const QString &host);

    QComboBox *TextComboBox() const { return m_textComboBox; }
    QComboBox *FromComboBox() const { return m_fromComboBox; }
    QComboBox *ToComboBox() const { return m_toComboBox; }
    QPlainTextEdit *ResultMemo() const { return m_resultMemo; }
    QAction *TranslateAction() const { return m_translateAction; }
    QToolButton *LanguageExpandButton() const { return m_languageExpandButton; }
    QLabel *FromLabel() const { return m_fromLabel; }
    QToolButton *DisclaimerExpandButton() const { return m_disclaimerExpandButton; }
    QLabel *DisclaimerPanel() const { return m_disclaimerPanel; }
    // The phrase history, newest first.
    QStringList History() const;

    void TranslateActionUpdate();
    // The translation; a failing service call raises, leaving the answer
    // and the history as they were.
    void TranslateActionExecute();
    void FromComboBoxPropertiesChange();
    void LanguageExpandButtonExpand(bool expanded);
    void DisclaimerExpandButtonExpand(bool expanded);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void FillSourceLanguages();
    void SetHistory(const QStringList &history);
    QString FromToText() const;

    std::unique_ptr<TLanguageList> m_languages;
    std::unique_ptr<TTranslationClient> m_client;
    QString m_serviceHost;
    QWidget *m_topPanel = nullptr;
    QWidget *m_languagePanel = nullptr;
    QComboBox *m_textComboBox = nullptr;
    QToolButton *m_translateButton = nullptr;
    QToolButton *m_languageExpandButton = nullptr;
    QLabel *m_fromLabel = nullptr;
    QComboBox *m_fromComboBox = nullptr;
    QComboBox *m_toComboBox = nullptr;
    QPlainTextEdit *m_resultMemo = nullptr;
    QWidget *m_disclaimerExpandPanel = nullptr;
    QToolButton *m_disclaimerExpandButton = nullptr;
    QLabel *m_disclaimerLabel = nullptr;
    QLabel *m_disclaimerPanel = nullptr;
    QAction *m_translateAction = nullptr;
    QWidget *m_languageRow = nullptr;
};

} // namespace korv
