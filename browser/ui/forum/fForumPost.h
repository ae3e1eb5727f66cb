#pragma once

#include "fBase.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace korv {

class TkxForum;
class TkxThread;
class TkxTopic;

// The editor of a new topic, a reply, a quotation or a change of an own
// post. It sends the post itself, puts the stored post into the forum model
// and announces it (codes 12, 13 and 14, no sender).
class TForumPostFrame : public TBasePage {
    Q_OBJECT

public:
    enum class TMode { None, NewTopic, Edit, Quote, Reply };

    Q_INVOKABLE explicit TForumPostFrame(QWidget *owner);
    ~TForumPostFrame() override;

    // Each prepares subject, text and button first and switches them and
    // the mode together; a post that cannot be prepared leaves no mode, so
    // Save then sends nothing.
    void StartNewTopic(TkxForum *forum);
    void StartEdit(TkxThread *thread);
    void StartQuote(TkxTopic *topic, TkxThread *thread);
    void StartReply(TkxTopic *topic);
    void SetAddVehicleToSubject(bool add) { m_addVehicleToSubject = add; }
    bool AddVehicleToSubject() const { return m_addVehicleToSubject; }

    // Checks the input and sends by mode: true when sent, false when a
    // check refused it. A failing service call raises; nothing is then
    // added or announced.
    bool Save();

    TMode Mode() const { return m_mode; }
    QLineEdit *SubjectEdit() const { return m_subjectEdit; }
    QPlainTextEdit *PostMemo() const { return m_postMemo; }
    QPushButton *SaveButton() const { return m_saveButton; }
    QToolButton *PostCloseButton() const { return m_closeButton; }

private:
    void Switch(TMode mode, const QString &subject, bool subjectEnabled, const QString &text, const QString &caption,
                int image, int width);
    void PostNewTopic();
    void SaveEdit();
    void PostReply();

    bool m_addVehicleToSubject = false;
    TMode m_mode = TMode::None;
    TkxForum *m_forum = nullptr;
    TkxThread *m_thread = nullptr;
    TkxTopic *m_topic = nullptr;
    QLineEdit *m_subjectEdit;
    QPlainTextEdit *m_postMemo;
    QPushButton *m_saveButton;
    QToolButton *m_closeButton;
};

} // namespace korv
